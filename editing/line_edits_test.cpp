/*
 * Runs the editing commands on real files in a scratch directory and compares the exact bytes left
 * on disk, the reply and the error text. Small factories bind a command's arguments into a
 * `Command`, so tables can send different commands through the same two helpers: run_table for
 * edits that must succeed, expect_refused for ones that must fail without a write. Both put the
 * file anew before running a command, so their cases do not build on each other. Tests that need
 * fewer privileges or a file-size limit pass the command through in_child.
 */
#include "editing/line_edits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/large_allocation_failures.h"
#include "editing/reading.h"
#include "editing/test_files.h"

namespace velto {
namespace {
namespace fs = std::filesystem;

// One editing command with its arguments bound, run on (data_dir, filePath).
using Command = std::function<Result<TodoDocument>(const fs::path&, const std::string&)>;

// The lambda copies its arguments, so a Command outlives this call and can be run again on other
// files.
Command toggle(uint64_t n) {
  return [=](const fs::path& d, const std::string& f) { return cmd_toggle_task(d, f, n); };
}
Command del(uint64_t n) {
  return [=](const fs::path& d, const std::string& f) { return cmd_delete_task(d, f, n); };
}
Command edit(uint64_t n, std::string text, std::string mode) {
  return [=](const fs::path& d, const std::string& f) { return cmd_edit_task_line(d, f, n, text, mode); };
}
Command insert(uint64_t n, std::string text) {
  return [=](const fs::path& d, const std::string& f) { return cmd_insert_task_after(d, f, n, text); };
}
Command move(uint64_t from, uint64_t to) {
  return [=](const fs::path& d, const std::string& f) { return cmd_move_task(d, f, from, to); };
}
Command append(std::string text, uint64_t section) {
  return [=](const fs::path& d, const std::string& f) { return cmd_append_task(d, f, text, section); };
}

// The same commands naming the text the caller saw on their line.
Command toggle_seen(uint64_t n, std::string seen) {
  // `seen` becomes an ExpectedText that holds a value, so even an empty string would be compared
  // with the line; the factories above leave it out, which skips the check.
  return [=](const fs::path& d, const std::string& f) { return cmd_toggle_task(d, f, n, seen); };
}
Command del_seen(uint64_t n, std::string seen) {
  return [=](const fs::path& d, const std::string& f) { return cmd_delete_task(d, f, n, seen); };
}
Command edit_seen(uint64_t n, std::string text, std::string mode, std::string seen) {
  return [=](const fs::path& d, const std::string& f) { return cmd_edit_task_line(d, f, n, text, mode, seen); };
}
Command insert_seen(uint64_t n, std::string text, std::string seen) {
  return [=](const fs::path& d, const std::string& f) { return cmd_insert_task_after(d, f, n, text, seen); };
}
Command move_seen(uint64_t from, uint64_t to, std::string seen) {
  return [=](const fs::path& d, const std::string& f) { return cmd_move_task(d, f, from, to, seen); };
}

// A command, the file before it, and the exact bytes after it.
struct EditCase {
  const char* name;
  // A std::string, since some cases hold NUL bytes.
  std::string before;
  Command command;
  std::string after;
};

class LineEditsTest : public ScratchDirTest {
 protected:
  fs::path file() const { return dir_ / "t.txt"; }

  // Replacing a file atomically gives its name a new inode, so comparing numbers exposes a rewrite
  // that left the same bytes.
  ino_t inode(const fs::path& p) const {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
  }

  // Runs each case on a fresh file; the reply must be the new file's document.
  void run_table(const std::vector<EditCase>& cases) {
    for (const auto& c : cases) {
      put("t.txt", c.before);
      auto doc = c.command(dir_, file().string());
      // A failed reply holds no document to compare, so this leaves the whole table; the EXPECTs
      // below let later cases run.
      ASSERT_TRUE(doc.ok()) << c.name << ": " << doc.error();
      EXPECT_EQ(slurp(file()), c.after) << c.name;
      EXPECT_EQ(document_to_json(*doc), document_to_json(document_from_text(c.after))) << c.name;
    }
  }

  // The command must fail with `error` and leave the file's bytes and inode alone.
  void expect_refused(const std::string& name, const Command& command, const std::string& content,
                      const std::string& error) {
    put("t.txt", content);
    const ino_t before = inode(file());
    auto doc = command(dir_, file().string());
    ASSERT_FALSE(doc.ok()) << name;
    EXPECT_EQ(doc.error(), error) << name;
    EXPECT_EQ(slurp(file()), content) << name;
    EXPECT_EQ(inode(file()), before) << name << ": file was rewritten";
  }
};

// Four lines, 0 to 3: the final break does not open a fifth, so 4 is the first line number out of
// bounds.
const std::string kAbcd = "A\nB\nC\nD\n";

TEST_F(LineEditsTest, Toggle) {
  const std::string starter(kStarterTemplate);
  std::string ticked = starter;
  // The search includes the task's first word so that it finds this box and not another one; the 4
  // bytes replaced are the box and its space.
  ticked.replace(ticked.find("[ ] Replace"), 4, "[x] ");
  // Ticking writes a lower-case x, so a line that began with "[X]" comes back as "[x]" after two
  // toggles.
  run_table({
      {"tick line 3 of the starter", starter, toggle(3), ticked},
      {"untick it again", ticked, toggle(3), starter},
      {"upper-case X unticks", "[X] done\n", toggle(0), "[ ] done\n"},
      {"dash box ticks lower-case", "- [ ] a\n- [X] b\n", toggle(0), "- [x] a\n- [X] b\n"},
      {"dash box unticks", "- [x] a\n", toggle(0), "- [ ] a\n"},
      {"CRLF line keeps its break", "[ ] a\r\n[ ] b\r\n", toggle(1), "[ ] a\r\n[x] b\r\n"},
      {"no final break stays so", "x\n[ ] a", toggle(1), "x\n[x] a"},
  });
}

TEST_F(LineEditsTest, ToggleWithoutALeadingBoxWritesNothing) {
  // None of these starts with a box followed by a space: the first is indented, and "[ ]" ends too
  // early. The real box on the next line would show a toggle that hit the wrong line, and the
  // mixed breaks one that normalised them.
  for (const char* line : {"  [ ] indented", "* bullet", "a note", "# heading", "[ ]"}) {
    const std::string content = std::string(line) + "\r\n[ ] other\n";
    put("t.txt", content);
    const ino_t before = inode(file());
    auto doc = cmd_toggle_task(dir_, file().string(), 0);
    ASSERT_TRUE(doc.ok()) << line;
    EXPECT_EQ(slurp(file()), content) << line;
    EXPECT_EQ(inode(file()), before) << line;
    EXPECT_EQ(document_to_json(*doc), document_to_json(document_from_text(content))) << line;
  }
}

TEST_F(LineEditsTest, Delete) {
  run_table({
      {"middle line", kAbcd, del(1), "A\nC\nD\n"},
      {"heading line", "# H\n[ ] a\n", del(0), "[ ] a\n"},
      {"blank line", "a\n\nb\n", del(1), "a\nb\n"},
      {"only line of a file with a final break", "A\n", del(0), "\n"},
      {"only line of a CRLF file", "A\r\n", del(0), "\r\n"},
      {"last line of a file without final break", "A\nB", del(1), "A"},
      {"empty last line is a line of its own", "A\n\n", del(0), "\n"},
  });
}

TEST_F(LineEditsTest, EditPreserveKeepsTheOldMarker) {
  // The kept marker is not always the old bytes: "  - [X] " comes back as "- [x] ", while the tab
  // after "12." survives. The new text is added as it is, so " new " after "[ ] " gives two
  // spaces.
  run_table({
      {"indented upper-case dash box", "  - [X] old\n", edit(0, "new", "preserve"), "- [x] new\n"},
      {"open box", "[ ] old\n", edit(0, "new", "preserve"), "[ ] new\n"},
      {"number with a tab", "12.\told\n", edit(0, "new", "preserve"), "12.\tnew\n"},
      {"level-4 heading loses its marker", "#### old\n", edit(0, "new", "preserve"), "new\n"},
      {"note dash", "- old\n", edit(0, "new", "preserve"), "- new\n"},
      {"level-2 heading", "## old\n", edit(0, "new", "preserve"), "## new\n"},
      {"h2: heading loses its marker", "h2: old\n", edit(0, "new", "preserve"), "new\n"},
      {"plain note", "old\n", edit(0, "new", "preserve"), "new\n"},
      {"any mode but full preserves", "* old\n", edit(0, "new", ""), "* new\n"},
      {"new text is not trimmed", "[ ] old\n", edit(0, " new ", "preserve"), "[ ]  new \n"},
      {"CRLF break kept", "a\r\n* old\r\nb\r\n", edit(1, "new", "preserve"), "a\r\n* new\r\nb\r\n"},
  });
}

TEST_F(LineEditsTest, EditFullReplacesTheWholeLine) {
  // The mode is compared exactly with "full", so "Full" falls through to keeping the marker and "*
  // old" becomes "* new".
  run_table({
      {"box", "  - [X] old\n", edit(0, "new", "full"), "new\n"},
      {"heading", "## old\nx", edit(0, "[ ] t", "full"), "[ ] t\nx"},
      {"mode is case-sensitive", "* old\n", edit(0, "new", "Full"), "* new\n"},
      {"same text still fine", "a\nb\n", edit(1, "b", "full"), "a\nb\n"},
  });
}

TEST_F(LineEditsTest, InsertAfter) {
  // The new line goes to target + 1, or to the end when the target is not a line; adding one to
  // UINT64_MAX first would wrap to 0 and put N on top. In "A\nB" the old last line gains a break
  // and N gets none, so the file still ends without one.
  run_table({
      {"after line 0", kAbcd, insert(0, "[ ] N"), "A\n[ ] N\nB\nC\nD\n"},
      {"blank text becomes an open dash box", "A\nB\n", insert(0, ""), "A\n- [ ] \nB\n"},
      {"white space only too", "A\n", insert(0, " \t\xE3\x80\x80"), "A\n- [ ] \n"},
      {"after the last line", "A\nB\n", insert(1, "N"), "A\nB\nN\n"},
      {"far past the end, no empty line before", "A\nB", insert(1000, "N"), "A\nB\nN"},
      {"largest line number clamps", "A\n", insert(UINT64_MAX, "N"), "A\nN\n"},
      {"empty file", "", insert(0, "N"), "N"},
      {"new line takes the file's first break", "A\r\nB\n", insert(1, "N"), "A\r\nB\nN\r\n"},
  });
}

TEST_F(LineEditsTest, MoveOrderings) {
  run_table({
      {"down", kAbcd, move(0, 2), "B\nA\nC\nD\n"},
      {"up", kAbcd, move(3, 1), "A\nD\nB\nC\n"},
      {"past the end", kAbcd, move(0, 99), "B\nC\nD\nA\n"},
      {"to the end exactly", kAbcd, move(1, 4), "A\nC\nD\nB\n"},
      {"to the next line keeps the order", kAbcd, move(1, 2), kAbcd},
      {"to the top", kAbcd, move(2, 0), "C\nA\nB\nD\n"},
      {"breakless last line moves up", "A\nB", move(1, 0), "B\nA"},
      {"each line keeps its own break", "A\r\nB\nC\n", move(0, 3), "B\nC\nA\r\n"},
  });
}

TEST_F(LineEditsTest, MoveToItselfReadsNothingBack) {
  put("t.txt", kAbcd);
  const ino_t before = inode(file());
  // Equal numbers reply with the text already read, but the bounds check comes first, so move(4,
  // 4) on these four lines would still fail.
  auto doc = cmd_move_task(dir_, file().string(), 2, 2);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(inode(file()), before);
  EXPECT_EQ(slurp(file()), kAbcd);
}

TEST_F(LineEditsTest, Append) {
  const std::string starter(kStarterTemplate);
  // Section 1 of the starter is "Getting Started"; section 0 "My Tasks" has no task lines.
  std::string after_note = starter;
  // The section's numbered steps start here and do not count, so the new task goes above them.
  after_note.insert(after_note.find("1. Use"), "[ ] New\n");
  const std::string steps = "# A\n1. one\n2. two\n# B\n[ ] b\n";
  run_table({
      {"below the section's last counted line", starter, append("[ ] New", 1), after_note},
      {"numbered steps do not count", steps, append("[ ] New", 0), "# A\n[ ] New\n1. one\n2. two\n# B\n[ ] b\n"},
      {"a heading goes to the end after an empty line", starter, append("## Later", 1), starter + "\n## Later\n"},
      {"no empty line when the last line is empty", "# A\n[ ] a\n\n", append("# B", 0), "# A\n[ ] a\n\n# B\n"},
      {"section past the last: after line 0", "x\ny\nz\n", append("[ ] N", 7), "x\n[ ] N\ny\nz\n"},
      {"no heading in the file: below its last task", "x\ny\n", append("[ ] N", 0), "x\ny\n\n[ ] N\n"},
      {"tasks above every heading: below the last of them", "[ ] a\n* b\n1. c\n\n# H\n", append("[ ] N", 0),
       "[ ] a\n* b\n[ ] N\n1. c\n\n# H\n"},
      {"the heading after them keeps its own index", "[ ] a\n\n# H\n", append("[ ] N", 1),
       "[ ] a\n\n# H\n\n[ ] N\n"},
      {"a path no heading names: below its task", "# P\n## N\nl\n* x\n## Later\n[ ] y\n# Z\n",
       append("[ ] N", 4), "# P\n## N\nl\n* x\n## Later\n[ ] y\n[ ] N\n# Z\n"},
      {"one-line file: at the end", "x\n", append("[ ] N", 0), "x\n\n[ ] N\n"},
      {"empty file", "", append("[ ] N", 0), "[ ] N"},
      {"last section's last line: to the end", "# A\n[ ] a", append("[ ] N", 0), "# A\n[ ] a\n\n[ ] N"},
      {"a repeated heading starts over", "# A\n[ ] 1\n# A\n[ ] 3\n# C\n", append("[ ] N", 0),
       "# A\n[ ] 1\n# A\n[ ] 3\n[ ] N\n# C\n"},
      {"another heading ends the section", "# A\n[ ] 1\n# B\n[ ] 2\n# A\n[ ] 3\n", append("[ ] N", 0),
       "# A\n[ ] 1\n[ ] N\n# B\n[ ] 2\n# A\n[ ] 3\n"},
      {"CRLF file gets CRLF lines", "# A\r\n[ ] a\r\n", append("## B", 0), "# A\r\n[ ] a\r\n\r\n## B\r\n"},
  });
}

TEST_F(LineEditsTest, LinePastTheEndIsRefused) {
  // Insert and append are absent because they clamp or fall back instead of failing. The message
  // gives the number as the caller sent it, so UINT64_MAX is printed in full.
  struct Case {
    const char* name;
    Command command;
    std::string error;
  } cases[] = {
      {"toggle", toggle(4), "Line 4 out of bounds (4)"},
      {"delete", del(4), "line 4 out of bounds (4)"},
      {"edit", edit(4, "x", "full"), "line 4 out of bounds (4)"},
      {"move", move(4, 0), "line out of bounds: from=4 len=4"},
      {"move far", move(UINT64_MAX, 0), "line out of bounds: from=18446744073709551615 len=4"},
  };
  for (const auto& c : cases) expect_refused(c.name, c.command, kAbcd, c.error);
  expect_refused("toggle on an empty file", toggle(0), "", "Line 0 out of bounds (0)");
}

// Every command, for the failures of the read step.
std::vector<std::pair<Command, std::string>> every_command() {
  // Each command comes with the prefix of its read errors; toggle has a wording of its own.
  return {{toggle(0), "Read error: "}, {del(0), "read: "},       {edit(0, "x", "full"), "read: "},
          {insert(0, "x"), "read: "},  {move(0, 1), "read: "}, {append("x", 0), "read: "}};
}

TEST_F(LineEditsTest, BadFilesAreRefusedAndLeftAlone) {
  for (const auto& [command, read_prefix] : every_command()) {
    EXPECT_EQ(command(dir_, (dir_ / "missing.txt").string()).error(), "no tasks file");
    EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
    expect_refused("invalid UTF-8", command, "[ ] ok\n[ ] caf\xE9\n", read_prefix + "stream did not contain valid UTF-8");
    expect_refused("truncated UTF-8 at the end", command, "[ ] ok\xE2\x82", read_prefix + "stream did not contain valid UTF-8");
    EXPECT_EQ(command(dir_, dir_.string()).error(), read_prefix + "Is a directory");
  }
}

// Turns a reply into plain text that in_child can hand back; a command that wrongly works shows up
// as "succeeded".
std::string error_of(const Result<TodoDocument>& doc) { return doc.ok() ? std::string("succeeded") : doc.error(); }

TEST_F(LineEditsTest, UnreadableFileIsRefusedAndLeftAlone) {
  // Lets the unprivileged user into the directory, so the refusal comes from the file's own mode.
  fs::permissions(dir_, fs::perms::all);
  put("t.txt", kAbcd);
  fs::permissions(file(), fs::perms::none);
  // Root reads everything, so the commands run as an unprivileged user.
  auto drop_root = [] {
    // The group goes first, because after setuid the process may no longer change it. For a user
    // who is not root this does nothing.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
  };
  for (const auto& [command, read_prefix] : every_command()) {
    std::string error = in_child(drop_root, [&] { return error_of(command(dir_, file().string())); });
    EXPECT_EQ(error, read_prefix + "Permission denied");
  }
  fs::permissions(file(), fs::perms::owner_read);
  EXPECT_EQ(slurp(file()), kAbcd);
}

// A pipe is never read (it would block the command for good), and a file the
// user may not write is refused as a write in place would be, root or not.
TEST_F(LineEditsTest, APipeOrAReadOnlyFileIsRefusedAndLeftAlone) {
  const std::string content = "[ ] A\nB\nC\nD\n";  // every command changes it
  ASSERT_EQ(::mkfifo((dir_ / "pipe.txt").c_str(), 0644), 0);
  for (const auto& [command, read_prefix] : every_command()) {
    EXPECT_EQ(error_of(command(dir_, (dir_ / "pipe.txt").string())), read_prefix + "not a regular file");
    const std::string write_prefix = read_prefix == "Read error: " ? "Write error: " : "write: ";
    put("t.txt", content);
    ::chmod(file().c_str(), 0444);
    EXPECT_EQ(error_of(command(dir_, file().string())), write_prefix + "Permission denied");
    EXPECT_EQ(slurp(file()), content);
    // The next round's put then creates a new file instead of opening the read-only one.
    fs::remove(file());
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.txt"));
}

// Memory running out after the write (here: the third copy of a large file,
// its read-back) must not pass for a failed edit: the reply says it was saved.
TEST_F(LineEditsTest, RunningOutOfMemoryAfterTheWriteSaysTheChangeWasSaved) {
  const std::string big_line(1 << 20, 'b');
  struct Case {
    const char* name;
    Command command;
    std::string error;
    std::string after;
  } cases[] = {
      {"toggle", toggle(0), "read: std::bad_alloc (the change was saved)", "[x] a\n" + big_line + "\n"},
      {"delete", del(0), "read: std::bad_alloc (the change was saved)", big_line + "\n"},
  };
  for (const Case& c : cases) {
    put("t.txt", "[ ] a\n" + big_line + "\n");
    // Set after put, so that building the test file does not use up the allowance.
    g_large_size = big_line.size();
    g_large_allocations_left = 2;  // the file read, the new text; the read-back fails
    std::string outcome;
    // An exception is turned into text so that the counters below are reset even then.
    try {
      outcome = error_of(c.command(dir_, file().string()));
    } catch (const std::exception& e) {
      outcome = std::string("threw ") + e.what();
    }
    // Must come before slurp, which needs a large string itself.
    g_large_allocations_left = -1;
    g_large_size = 0;
    EXPECT_EQ(outcome, c.error) << c.name;
    // A plain comparison keeps a failure from printing a megabyte of text.
    EXPECT_TRUE(slurp(file()) == c.after) << c.name;
  }
}

TEST_F(LineEditsTest, EmptyPathSelectsTheDefaultTaskFile) {
  put("tasks.txt", "[ ] a\n");
  auto doc = cmd_toggle_task(dir_, "", 0);
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(slurp(dir_ / "tasks.txt"), "[x] a\n");
  fs::remove(dir_ / "tasks.txt");
  EXPECT_EQ(cmd_delete_task(dir_, "", 0).error(), "no tasks file");
}

TEST_F(LineEditsTest, WritesReplaceAtomicallyKeepingModeAndLinks) {
  // A file put in place with default permissions would usually not have mode 0640, so a lost mode
  // shows.
  fs::path real = put("real.txt", "[ ] a\nB\n");
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real.txt", dir_ / "link.txt");
  // The commands build on each other through the link: tick a, B becomes C, N goes below a, a
  // moves below N, N is deleted, and Z is appended after an empty line. That leaves "[x] a", "C",
  // "" and "Z".
  for (const auto& [name, command] : std::vector<std::pair<const char*, Command>>{
           {"toggle", toggle(0)}, {"edit", edit(1, "C", "full")}, {"insert", insert(0, "N")},
           {"move", move(0, 2)}, {"delete", del(0)}, {"append", append("Z", 0)}}) {
    ASSERT_TRUE(command(dir_, (dir_ / "link.txt").string()).ok()) << name;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt")) << name;
    struct stat st {};
    ::stat(real.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
  }
  EXPECT_EQ(slurp(real), "[x] a\nC\n\nZ\n");
  EXPECT_EQ(entries(), 2u);  // no temporary file left behind
}

// A write that fails half-way (the file-size limit standing in for a full
// disk) reports the command's write message and leaves the old bytes whole.
TEST_F(LineEditsTest, FailedWriteKeepsTheOldContent) {
  // 107 bytes, and a toggle keeps that length, so the limit has to lie below it for the first case
  // to fail.
  const std::string content = "[ ] a\n" + std::string(100, 'b') + "\n";
  struct Case {
    Command command;
    std::string error;
  } cases[] = {{toggle(0), "Write error: File too large"},
               {insert(0, std::string(5000, 'x')), "write: File too large"},
               {append(std::string(5000, 'x'), 0), "write: File too large"}};
  for (const auto& c : cases) {
    put("t.txt", content);
    EXPECT_EQ(in_child(limit_file_size, [&] { return error_of(c.command(dir_, file().string())); }), c.error);
    EXPECT_EQ(slurp(file()), content);
    EXPECT_EQ(entries(), 1u);
  }
}

// Odd bytes in lines nobody names go back exactly as they were read.
TEST_F(LineEditsTest, UntouchedLinesRoundTripByteForByte) {
  const std::string long_line(1 << 20, 'L');
  // The length is given because the text holds a NUL: 3 + 1 + 6 + 1 = 11 bytes.
  const std::string odd = std::string("nul\0inside\n", 11) + "lone\rcarriage return\n" + "crlf line\r\n" +
                          long_line + "\n" + "[ ] target\n" + "\n" + "trailing blanks   \r\n" + "\xEF\xBB\xBF# bom\n" +
                          "double cr\r\r\n" + "no final break";
  // Counted with the lone carriage return as part of its line, not as a break.
  const size_t target = 4;  // "[ ] target"
  const std::string ticked = [&] {
    std::string s = odd;
    s.replace(s.find("[ ] target"), 4, "[x] ");
    return s;
  }();
  const std::string without_target = [&] {
    std::string s = odd;
    // 10 bytes of text and the line's own break.
    s.erase(s.find("[ ] target"), 11);
    return s;
  }();
  run_table({
      {"toggle", odd, toggle(target), ticked},
      {"edit", odd, edit(target, "other", "preserve"),
       [&] {
         std::string s = odd;
         s.replace(s.find("target"), 6, "other");
         return s;
       }()},
      {"delete", odd, del(target), without_target},
      {"move to itself is no write", odd, move(target, target), odd},
      {"move up", ticked, move(target, 0), [&] { return "[x] target\n" + without_target; }()},
      {"insert at the end", odd, insert(100, "N"), odd + "\nN"},
  });
}

// The page names the text it saw on the line. An outside writer put a line
// above ("[ ] new" on line 1), so every line the page names now holds another
// text: each command refuses and the file keeps its bytes.
TEST_F(LineEditsTest, ALineThatNoLongerSaysWhatWasSeenIsLeftAlone) {
  const std::string changed = "# H\n[ ] new\n[ ] milk\n* bread\n";
  const std::string refused(kFileChangedOnDisk);
  for (const auto& [name, command] : std::vector<std::pair<const char*, Command>>{
           {"toggle", toggle_seen(1, "milk")},
           {"delete", del_seen(2, "bread")},
           {"edit", edit_seen(1, "oat milk", "", "milk")},
           {"insert", insert_seen(1, "[ ] eggs", "milk")},
           {"move", move_seen(2, 1, "bread")},
           {"a line past the end", toggle_seen(4, "bread")},
           {"the marker is not part of the text", toggle_seen(2, "[ ] milk")},
       }) {
    expect_refused(name, command, changed, refused);
  }
}

TEST_F(LineEditsTest, ALineThatSaysWhatWasSeenIsEdited) {
  const std::string file = "# H\r\n[ ] milk\r\n* bread\r\n1. step\r\n";
  // A box, bullet or "#" is left out of the seen text, but a step's number belongs to it, hence
  // "1. step". For an insert it is the text of the line above the new one.
  run_table({
      {"toggle", file, toggle_seen(1, "milk"), "# H\r\n[x] milk\r\n* bread\r\n1. step\r\n"},
      {"delete", file, del_seen(2, "bread"), "# H\r\n[ ] milk\r\n1. step\r\n"},
      {"edit", file, edit_seen(1, "oat milk", "", "milk"), "# H\r\n[ ] oat milk\r\n* bread\r\n1. step\r\n"},
      {"insert", file, insert_seen(0, "[ ] eggs", "H"), "# H\r\n[ ] eggs\r\n[ ] milk\r\n* bread\r\n1. step\r\n"},
      {"move", file, move_seen(3, 1, "1. step"), "# H\r\n1. step\r\n[ ] milk\r\n* bread\r\n"},
  });
}

}  // namespace
}  // namespace velto

/*
 * Runs the three commands of reading.h on real files in a scratch directory that the fixture makes
 * afresh for each test. Successful documents are mostly compared as exact JSON, so field order and
 * zero-based line numbers are part of what is pinned, and failures mostly as whole error texts.
 * The tests also check what is left on disk afterwards: file content, permissions, links and the
 * number of directory entries.
 */
#include "editing/reading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "editing/test_files.h"

namespace velto {
namespace {
namespace fs = std::filesystem;

using ReadingTest = ScratchDirTest;

// Lines count from 0 and blank lines count too: "# My Tasks" is 0, "## Getting Started" is 2 and
// the first task is 3. The "[ ] " and "* " markers are cut from the text, but a numbered step
// keeps its "1. ".
const char kStarterJson[] =
    R"({"title":"","description":"","sections":[{"name":"My Tasks","tasks":[],"heading_line":0,"level":1},)"
    R"({"name":"Getting Started","tasks":[)"
    R"({"text":"Replace me with your first task","completed":false,"line_number":3,"heading_path":["My Tasks","Getting Started"],"display_mode":"action"},)"
    R"({"text":"Add more tasks below","completed":false,"line_number":4,"heading_path":["My Tasks","Getting Started"],"display_mode":"action"},)"
    R"({"text":"Use asterisks for bullet points","completed":false,"line_number":6,"heading_path":["My Tasks","Getting Started"],"display_mode":"bullet"},)"
    R"({"text":"Just write plain text for notes","completed":false,"line_number":7,"heading_path":["My Tasks","Getting Started"],"display_mode":"plain"},)"
    R"({"text":"1. Use numbers for ordered steps","completed":false,"line_number":8,"heading_path":["My Tasks","Getting Started"],"display_mode":"numbered"}],)"
    R"("heading_line":2,"level":2}]})";

TEST_F(ReadingTest, ReadDocumentGivesThePlaceholderWithoutADefaultFile) {
  auto doc = cmd_read_document(dir_);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(document_to_json(*doc),
            R"({"title":"No tasks file","description":"Create a tasks.txt to start.","sections":[]})");
  EXPECT_EQ(entries(), 0u);  // and creates nothing
}

TEST_F(ReadingTest, ReadDocumentParsesTheDefaultFile) {
  // An empty file that exists is not a missing one: it gives a document with an empty title, not
  // the placeholder.
  put("tasks.txt", "");
  EXPECT_EQ(document_to_json(*cmd_read_document(dir_)), R"({"title":"","description":"","sections":[]})");
  put("tasks.txt", std::string(kStarterTemplate));
  EXPECT_EQ(document_to_json(*cmd_read_document(dir_)), kStarterJson);
}

TEST_F(ReadingTest, ReadDocumentFailures) {
  // A directory by that name exists, so the reply is a read error and not the placeholder.
  fs::create_directory(dir_ / "tasks.txt");
  EXPECT_EQ(cmd_read_document(dir_).error(), "read: Is a directory");
  fs::remove(dir_ / "tasks.txt");
  // 0xC3 opens a two-byte sequence, but 0x28 is "(" and cannot continue it. One bad sequence
  // refuses the whole file, the good first line included.
  put("tasks.txt", "ok\n\xC3\x28 broken\n");
  EXPECT_EQ(cmd_read_document(dir_).error(), "read: stream did not contain valid UTF-8");
}

TEST_F(ReadingTest, ParseTasksReadsAnyNonJsonExtensionAsATaskFile) {
  // The extension match is case-sensitive and looks at the last extension alone, so "t.JSON" and
  // "t.json.bak" are task files. The name ".json" is a dot file without an extension to
  // std::filesystem. Had any of these been read as JSON, the text put here would fail to parse.
  for (const char* name : {"t.txt", "t.md", "t", "t.JSON", ".json", "t.json.bak"}) {
    fs::path p = put(name, "# H\n[ ] one\n");
    auto doc = cmd_parse_tasks(p.string());
    ASSERT_TRUE(doc.ok()) << name << ": " << doc.error();
    ASSERT_EQ(doc->sections.size(), 1u) << name;
    EXPECT_EQ(doc->sections[0].tasks.at(0).text, "one") << name;
  }
}

TEST_F(ReadingTest, ParseTasksReadsJsonEntriesIntoSectionsOfTheirPaths) {
  // The second entry shows that "heading" may be left out and that an unknown key is accepted. In
  // the expected sections, heading_line is one less than the entry's line_number (4 gives 3, 5
  // gives 4), and level is the length of the path (1 and 0).
  fs::path p = put("list.json",
                   R"([{"text":"a","heading":null,"is_complete":true,"line_number":4,"heading_path":["H"],"display_mode":"action"},)"
                   R"({"text":"b","is_complete":false,"line_number":5,"heading_path":[],"display_mode":"plain","extra":1}])");
  auto doc = cmd_parse_tasks(p.string());
  ASSERT_TRUE(doc.ok()) << doc.error();
  // No heading records come with entries: each path gets a section of its own.
  EXPECT_EQ(document_to_json(*doc),
            R"({"title":"","description":"","sections":[)"
            R"({"name":"H","tasks":[{"text":"a","completed":true,"line_number":4,"heading_path":["H"],)"
            R"("display_mode":"action"}],"heading_line":3,"level":1},)"
            R"({"name":"","tasks":[{"text":"b","completed":false,"line_number":5,"heading_path":[],)"
            R"("display_mode":"plain"}],"heading_line":4,"level":0}]})");
  // A name with two dots still has the extension after the last one.
  fs::path dotted = put("..json", "[]");
  EXPECT_TRUE(cmd_parse_tasks(dotted.string()).ok());
}

TEST_F(ReadingTest, ParseTasksErrorsQuoteThePathAsGiven) {
  fs::create_directory(dir_ / "folder.txt");
  put("bad.txt", "\xFF\xFE");
  const std::string d = dir_.string();
  // The empty path is reported as missing; it does not select a default file here. The last case
  // looks for "x" inside a real directory, which is why the system says "No such file or
  // directory". Each error is compared in full, not just by its start.
  struct Case {
    std::string path;
    std::string error_prefix;
  } cases[] = {
      {"", "read '': No such file or directory"},
      {d + "/missing.txt", "read '" + d + "/missing.txt': No such file or directory"},
      {d + "/folder.txt", "read '" + d + "/folder.txt': Is a directory"},
      {d + "/bad.txt", "read '" + d + "/bad.txt': stream did not contain valid UTF-8"},
      {d + "/folder.txt/x", "read '" + d + "/folder.txt/x': No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(cmd_parse_tasks(c.path).error(), c.error_prefix) << c.path;
}

TEST_F(ReadingTest, ParseTasksRefusesJsonThatIsNotAListOfEntries) {
  // Both kinds of refusal share one prefix: text that is not JSON at all ("", "[", "not json"),
  // and valid JSON of the wrong shape, such as an object, a number in the list or an entry without
  // its required keys.
  for (const char* text : {"", "{}", "[1]", R"([{"text":"no other keys"}])", "[", "not json"}) {
    fs::path p = put("t.json", text);
    auto doc = cmd_parse_tasks(p.string());
    ASSERT_FALSE(doc.ok()) << text;
    EXPECT_TRUE(doc.error().starts_with("JSON parse error: ")) << doc.error();
    // Some reason must follow the prefix, but its wording is left open.
    EXPECT_GT(doc.error().size(), std::string("JSON parse error: ").size()) << text;
  }
}

TEST_F(ReadingTest, CreateFileWritesTheStarterTemplateExactly) {
  // Pins the length, so an edit to the template has to be made here and in kStarterJson as well.
  EXPECT_EQ(kStarterTemplate.size(), 192u);
  fs::path p = put("existing.md", "old content that must go\n");
  ::chmod(p.c_str(), 0600);
  auto doc = cmd_create_file(p.string());
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_EQ(slurp(p), kStarterTemplate);
  EXPECT_EQ(document_to_json(*doc), kStarterJson);
  struct stat st {};
  ::stat(p.c_str(), &st);
  // The mask drops the file type bits of st_mode and keeps the permission, setuid, setgid and
  // sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);  // replaced in place, permissions kept

  auto fresh = cmd_create_file((dir_ / "new.txt").string());
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(slurp(dir_ / "new.txt"), kStarterTemplate);
}

TEST_F(ReadingTest, CreateFileThatCannotBeWrittenKeepsTheOldContent) {
  fs::path p = put("t.txt", "precious\n");
  // The 192-byte template exceeds the child's limit of 64 bytes, so the write must fail. The limit
  // and the ignored signal last as long as the process, hence the child; its error text comes back
  // as a string.
  std::string error = in_child(limit_file_size, [&] {
    auto doc = cmd_create_file(p.string());
    return doc.ok() ? std::string("succeeded") : doc.error();
  });
  EXPECT_EQ(error, "write '" + p.string() + "': File too large");
  EXPECT_EQ(slurp(p), "precious\n");
  // Still one entry: the failed write left no temporary file beside the original.
  EXPECT_EQ(entries(), 1u);
}

// The template never replaces a file the user may not write (root included),
// and a pipe is neither read (it would block) nor replaced.
TEST_F(ReadingTest, CreateFileRefusesAReadOnlyFileOrAPipe) {
  fs::path p = put("t.txt", "precious\n");
  ::chmod(p.c_str(), 0444);
  EXPECT_EQ(cmd_create_file(p.string()).error(), "write '" + p.string() + "': Permission denied");
  EXPECT_EQ(slurp(p), "precious\n");
  const fs::path pipe = dir_ / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_EQ(cmd_create_file(pipe.string()).error(), "write '" + pipe.string() + "': not a regular file");
  EXPECT_EQ(cmd_parse_tasks(pipe.string()).error(), "read '" + pipe.string() + "': not a regular file");
  EXPECT_TRUE(fs::is_fifo(pipe));
  // The default file gets the same check, though its error carries no path.
  ASSERT_EQ(::mkfifo((dir_ / "tasks.txt").c_str(), 0644), 0);
  EXPECT_EQ(cmd_read_document(dir_).error(), "read: not a regular file");
}

TEST_F(ReadingTest, CreateFileThroughASymlinkReplacesTheTarget) {
  fs::path real = put("real.txt", "old\n");
  fs::create_symlink(real, dir_ / "link.txt");
  ASSERT_TRUE(cmd_create_file((dir_ / "link.txt").string()).ok());
  // The link must survive as a link; replacing it with a regular file would leave real.txt with
  // its old text.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(slurp(real), kStarterTemplate);
}

TEST_F(ReadingTest, CreateFileFailsInAMissingDirectoryAndCreatesNothing) {
  const std::string path = (dir_ / "nope" / "t.txt").string();
  EXPECT_EQ(cmd_create_file(path).error(), "write '" + path + "': No such file or directory");
  // The missing parent directory is not created on the way.
  EXPECT_EQ(entries(), 0u);
  const std::string onto_dir = dir_.string();
  EXPECT_EQ(cmd_create_file(onto_dir).error(), "write '" + onto_dir + "': Is a directory");
}

}  // namespace
}  // namespace velto

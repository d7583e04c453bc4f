/*
 * Exercises the state file's life on disk and the choice of the data directory against real files
 * in scratch directories. Start-up tests put a prepared state.json in place, load it while
 * capturing standard error, then compare the record, the printed text and what is left on disk.
 * Save tests drive the mkdir, json and write steps into failure one at a time and check what a
 * successful save leaves behind. Directory tests change XDG_DATA_HOME and HOME for the whole
 * process, so they run under a fixture that restores both.
 */
#include "state/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "state/state_json.h"
#include "state/test_support.h"

namespace velto {
namespace {
namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::stderr_of;

// What every start without a usable state file ends with.
AppStateData migrated_fresh() {
  // A default-constructed record still holds "Ctrl+Alt+Shift+N"; the missing-key default in
  // parse_state_json is already the Cmd form. Only the path without a usable file therefore needs
  // the migration.
  AppStateData d;
  d.shortcut_next_task = "Cmd+Alt+Shift+N";
  return d;
}

// Holds exactly the keys marked required in kFields. Tests edit it by position: it must start with
// '{' and end with '}' with nothing after it, since they insert at index 1 or just before the last
// character.
const char* kRequiredOnly =
    R"({"current_section": 4, "current_task": 1, "theme": "dark", "auto_hide": true, "monitor_index": 1,)"
    R"( "expanded": false, "pinned": true, "opacity": 85, "show_counter": true, "autohide_delay": 0})";

TEST(StartupLoad, FirstStartWritesTheDefaultsWithTheMigratedShortcut) {
  ScratchDir dir;
  AppStateData loaded;
  EXPECT_EQ(stderr_of([&] { loaded = load_state_at_startup(dir.path()); }), "");
  EXPECT_EQ(loaded, migrated_fresh());
  // Parsing the file back, rather than trusting the returned record, shows that the migration's
  // save reached the disk.
  auto on_disk = parse_state_json(dir.read("state.json"));
  ASSERT_TRUE(on_disk) << on_disk.error();
  EXPECT_EQ(*on_disk, migrated_fresh());
}

TEST(StartupLoad, RequiredKeysAloneLoadWithDefaultsAndWriteNothing) {
  ScratchDir dir;
  dir.put("state.json", kRequiredOnly);
  AppStateData loaded;
  EXPECT_EQ(stderr_of([&] { loaded = load_state_at_startup(dir.path()); }), "");
  EXPECT_EQ(loaded.current_section, 4u);
  EXPECT_EQ(loaded.opacity, 85);
  // The text holds the integer 0, which reaches the reader as an unsigned number and is converted
  // because the field is a double.
  EXPECT_EQ(loaded.autohide_delay, 0.0);
  EXPECT_EQ(loaded.shortcut_next_task, "Cmd+Alt+Shift+N");
  EXPECT_EQ(loaded.banner_width_pct, 35u);
  // The absent shortcut is filled with the Cmd form, so migrate_shortcut finds nothing to change
  // and does not save. The byte-for-byte match would fail on any rewrite, because a save uses the
  // pretty layout.
  EXPECT_EQ(dir.read("state.json"), kRequiredOnly);
}

TEST(StartupLoad, MigrationRewritesOnlyTheExactOldShortcut) {
  struct Case {
    const char* stored;
    const char* loaded;
    bool rewritten;
  };
  // Only the first value matches exactly. The others differ by letter case, by one trailing space,
  // or by being another shortcut, and must come through untouched.
  for (const Case& c : {Case{"Ctrl+Alt+Shift+N", "Cmd+Alt+Shift+N", true},
                        Case{"ctrl+alt+shift+n", "ctrl+alt+shift+n", false},
                        Case{"Ctrl+Alt+Shift+N ", "Ctrl+Alt+Shift+N ", false},
                        Case{"Ctrl+Alt+M", "Ctrl+Alt+M", false}}) {
    ScratchDir dir;
    std::string text = kRequiredOnly;
    // Inserts before the closing brace, so the text ends in , "shortcut_next_task": "Ctrl+Alt+M"}
    // for the last case.
    text.insert(text.size() - 1, std::string(R"(, "shortcut_next_task": ")") + c.stored + "\"");
    dir.put("state.json", text);
    AppStateData loaded = load_state_at_startup(dir.path());
    EXPECT_EQ(loaded.shortcut_next_task, c.loaded) << c.stored;
    // Any save changes the layout, so a difference in the bytes tells whether one took place.
    EXPECT_EQ(dir.read("state.json") != text, c.rewritten) << c.stored;
    if (c.rewritten) {
      EXPECT_EQ(*parse_state_json(dir.read("state.json")), loaded);
      EXPECT_EQ(loaded.current_section, 4u);  // the rest of the file survives the migration
    }
  }
}

TEST(StartupLoad, UnknownKeysAreIgnoredAndGoneAfterTheNextSave) {
  ScratchDir dir;
  std::string text = kRequiredOnly;
  // Index 1 is just after the opening brace. The unknown value is an object, so the reader must
  // also step over its nested key and return to depth 1 before the known keys follow.
  text.insert(1, R"("window_blur": {"radius": 3}, )");
  dir.put("state.json", text);
  // Reads without the migration, so the explicit save below is the only write in this test.
  AppStateData loaded = read_state_file(dir.path());
  EXPECT_EQ(loaded.theme, "dark");
  ASSERT_TRUE(save_state_file(dir.path(), loaded));
  EXPECT_EQ(dir.read("state.json").find("window_blur"), std::string::npos);
}

TEST(StartupLoad, AnUnreadableFileGivesTheFreshRecordQuietly) {
  ScratchDir dir;
  // A directory under the file's name exists but cannot be read as a file, even by root, whereas
  // removing permissions would not stop root.
  fs::create_directory(dir.path() / "state.json");
  ScratchDir fifo_dir;  // a pipe would block start-up forever if read
  ASSERT_EQ(::mkfifo((fifo_dir.path() / "state.json").c_str(), 0600), 0);
  for (const ScratchDir* d : {&dir, &fifo_dir}) {
    AppStateData loaded;
    EXPECT_EQ(stderr_of([&] { loaded = read_state_file(d->path()); }), "");
    // Plain defaults, not migrated_fresh(): read_state_file alone leaves the shortcut in its Ctrl
    // form.
    EXPECT_EQ(loaded, AppStateData{});
  }
}

// Each of these is the whole content of state.json.
std::vector<std::pair<std::string, std::string>> unusable_files() {
  std::string required = kRequiredOnly;
  // Drops the closing brace, adds the extra members and closes again. Text is only added at the
  // end, so offsets found in `required` also hold in the result, which the replacements below rely
  // on.
  auto with = [&](const std::string& extra) { return required.substr(0, required.size() - 1) + extra + "}"; };
  // Far beyond the reader's limit of 128 levels. Under an unknown key it fails on that limit;
  // bare, it fails at the first bracket, because the top level must be an object.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  return {
      {"missing theme", std::string(kRequiredOnly).replace(std::string(kRequiredOnly).find("\"theme\": \"dark\","), 16, "")},
      {"opacity 300", with(R"(, "opacity2": 0)").replace(required.find("85"), 2, "300")},
      {"current_task -1", std::string(kRequiredOnly).replace(std::string(kRequiredOnly).find("\"current_task\": 1"), 17, "\"current_task\": -1")},
      {"duplicate key", with(R"(, "theme": "light")")},
      {"huge number", with(R"(, "monitor_index": 99999999999999999999999999999999999)").replace(required.find(R"("monitor_index": 1,)"), 19, "")},
      {"deep nesting", with(", \"x\": " + deep)},
      {"bare deep nesting", deep},
      {"10 MB of garbage", std::string(10 << 20, '#')},
      {"past the size limit", with(", \"x\": \"" + std::string(17 << 20, 'a') + "\"")},
      {"invalid UTF-8", with(", \"font_size\": \"\xc0\xaf\"")},
      {"cut short mid-write", required.substr(0, required.size() / 2)},
      {"empty", ""},
  };
}

TEST(StartupLoad, AnUnusableFileIsKeptAsideWithOneLineThenTheFreshRecordIsWritten) {
  for (const auto& [name, content] : unusable_files()) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    dir.put("state.json", content);
    // An older kept file is already there, so moving the new one aside has to overwrite it rather
    // than fail.
    dir.put("state.json.bad", "an older unusable file");
    AppStateData loaded;
    std::string err = stderr_of([&] { loaded = load_state_at_startup(dir.path()); });
    EXPECT_TRUE(err.starts_with("read_state_file: failed to parse state.json: ")) << err.substr(0, 200);
    // A parser's reason can quote bytes of the file; tidy_reason turns control characters into
    // spaces, so the message's own line end is the only newline. The printed excerpts are cut to
    // 200 bytes to keep a failure readable.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err.substr(0, 200);
    EXPECT_TRUE(err.ends_with("; kept as state.json.bad\n")) << err.substr(0, 200);
    // The unusable file is kept aside, in place of the older one.
    EXPECT_TRUE(dir.read("state.json.bad") == content);
    EXPECT_EQ(loaded, migrated_fresh());
    // With the bad file moved away, the migration saves the fresh record under the original name,
    // so the next start finds a usable file.
    auto rewritten = parse_state_json(dir.read("state.json"));
    ASSERT_TRUE(rewritten) << rewritten.error();
    EXPECT_EQ(*rewritten, migrated_fresh());
  }
}

TEST(SaveStateFile, WritesThePrettyTextAndReportsEachFailingStep) {
  ScratchDir dir;
  AppStateData d = migrated_fresh();
  d.recent_files = {"/a.txt"};
  ASSERT_TRUE(save_state_file(dir.path() / "new" / "dir", d));  // creates missing parents
  EXPECT_EQ(dir.read("new/dir/state.json"), *state_to_pretty_json(d));

  // A regular file used as a parent makes creating the directory fail, before any encoding or
  // writing.
  dir.put("plain-file", "x");
  Status mkdir = save_state_file(dir.path() / "plain-file" / "sub", d);
  ASSERT_FALSE(mkdir);
  EXPECT_TRUE(mkdir.error().starts_with("mkdir: ")) << mkdir.error();

  AppStateData bad = d;
  // A lone 0xFF byte is never valid UTF-8, so state_to_pretty_json refuses the record instead of
  // saving a mended text.
  bad.theme = "\xff";
  Status json = save_state_file(dir.path(), bad);
  ASSERT_FALSE(json);
  EXPECT_TRUE(json.error().starts_with("json: ")) << json.error();
  // Encoding fails before the write, so no file may appear, not even an empty one.
  EXPECT_FALSE(dir.has("state.json"));

  // The data directory exists and the record encodes, so only the write can fail: a non-empty
  // directory occupies the file's name.
  fs::create_directories(dir.path() / "blocked" / "state.json" / "inside");
  Status write = save_state_file(dir.path() / "blocked", d);
  ASSERT_FALSE(write);
  EXPECT_TRUE(write.error().starts_with("write: ")) << write.error();
}

TEST(SaveStateFile, ReplacesTheFileWholeAndKeepsItsMode) {
  ScratchDir dir;
  // Leading blanks are valid JSON and make the old file over 5000 bytes long; an overwrite without
  // truncation would leave a tail that the comparison below catches.
  dir.put("state.json", std::string(5000, ' ') + kRequiredOnly);  // longer than what replaces it
  ::chmod((dir.path() / "state.json").c_str(), 0600);
  ASSERT_TRUE(save_state_file(dir.path(), AppStateData{}));
  EXPECT_EQ(dir.read("state.json"), *state_to_pretty_json(AppStateData{}));
  struct stat st {};
  ::stat((dir.path() / "state.json").c_str(), &st);
  // The mask drops the file type bits and keeps the permission bits, with set-id and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // One entry in the directory means that no temporary file was left beside state.json.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A state.json linked to a pipe or a device is never replaced by a file (as
// root that would replace the device itself): start-up takes the fresh record
// and the save fails, leaving the link and its target as they were.
TEST(SaveStateFile, NeverReplacesAPipeOrDeviceBehindALink) {
  ScratchDir dir;
  std::vector<fs::path> targets = {dir.path() / "pipe"};
  ASSERT_EQ(::mkfifo(targets[0].c_str(), 0600), 0);
  // Creating a device node needs privileges, so that target is tried only as root; the pipe is
  // tried for every user.
  if (::geteuid() == 0) {
    targets.push_back(dir.path() / "null");
    ASSERT_EQ(::mknod(targets[1].c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.filename().string());
    // Removes the link itself, not what it points to. On the first pass there is nothing to
    // remove, which is not an error.
    fs::remove(dir.path() / "state.json");
    fs::create_symlink(target, dir.path() / "state.json");
    AppStateData loaded;
    // Silent although the migration's save fails here too, because migrate_shortcut ignores that
    // failure. The explicit save below is what exposes the error.
    EXPECT_EQ(stderr_of([&] { loaded = load_state_at_startup(dir.path()); }), "");
    EXPECT_EQ(loaded, migrated_fresh());
    Status saved = save_state_file(dir.path(), loaded);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "write: not a regular file");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "state.json"));
    EXPECT_FALSE(fs::is_regular_file(target));
  }
}

// Sets the platform's variables for one test and puts them back after.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // Copies the value, since the pointer from getenv may stop being valid once a test calls
      // setenv. An empty optional records "unset", which must be told apart from set but empty.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, v] : saved_) v ? ::setenv(name, v->c_str(), 1) : ::unsetenv(name);
  }
  // A null value unsets the variable, so a table of cases can express "not set" as well as "".
  static void set(const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); }

  ScratchDir dir_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, FollowsXdgDataHomeThenHome) {
  std::string xdg = (dir_.path() / "xdg").string();
  std::string home = (dir_.path() / "home").string();
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // Only an absolute XDG_DATA_HOME counts: relative, empty and unset values all fall back to HOME.
  // Those three cases share one directory, so the later two also show that an existing directory
  // is accepted.
  for (const Case& c : {Case{xdg.c_str(), home.c_str(), xdg + "/com.orbwright.velto"},
                        Case{"relative/xdg", home.c_str(), home + "/.local/share/com.orbwright.velto"},
                        Case{"", home.c_str(), home + "/.local/share/com.orbwright.velto"},
                        Case{nullptr, home.c_str(), home + "/.local/share/com.orbwright.velto"}}) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    auto resolved = resolve_data_dir(DataDirRule::kXdg);
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(resolved->string(), c.expected);
    EXPECT_TRUE(fs::is_directory(*resolved));
    // Made private, parents included; the scratch directory itself is left as it was.
    for (fs::path p = *resolved; p != dir_.path(); p = p.parent_path())
      EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_all) << p;
  }
}

TEST_F(DataDirTest, WithoutHomeUsesThePasswordDatabase) {
  set("XDG_DATA_HOME", nullptr);
  set("HOME", nullptr);
  for (const auto& [rule, tail] : {std::pair{DataDirRule::kXdg, "/.local/share/com.orbwright.velto"},
                                    std::pair{DataDirRule::kMacOS, "/Library/Application Support/com.orbwright.velto"}}) {
    auto located = locate_data_dir(rule);  // located only: creating it would touch the real home
    ASSERT_TRUE(located) << located.error();
    EXPECT_TRUE(located->is_absolute());
    // Only the tail is compared, because the home part depends on the account running the test.
    EXPECT_TRUE(located->string().ends_with(tail)) << *located;
  }
}

TEST(DataDirFor, EachPlatformsRule) {
  struct Case {
    DataDirRule rule;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {DataDirRule::kXdg, "/x/data", "/home/ann", "/x/data/com.orbwright.velto"},
      {DataDirRule::kXdg, "", "/home/ann", "/home/ann/.local/share/com.orbwright.velto"},
      {DataDirRule::kMacOS, "", "/Users/ann", "/Users/ann/Library/Application Support/com.orbwright.velto"},
      // A Mac user who also sets XDG_DATA_HOME for command-line tools keeps the Mac's place.
      {DataDirRule::kMacOS, "/x/data", "/Users/ann", "/Users/ann/Library/Application Support/com.orbwright.velto"},
  };
  // Nothing is created and no variable is read here, so made-up homes and both platforms' rules
  // can be checked on any system.
  for (const auto& c : cases) EXPECT_EQ(data_dir_for(c.rule, c.xdg, c.home).string(), c.expected) << c.xdg;
}

TEST_F(DataDirTest, MacOSIgnoresXdgDataHome) {
  const std::string home = (dir_.path() / "home").string();
  set("XDG_DATA_HOME", (dir_.path() / "xdg").c_str());
  set("HOME", home.c_str());
  auto resolved = resolve_data_dir(DataDirRule::kMacOS);
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_EQ(resolved->string(), home + "/Library/Application Support/com.orbwright.velto");
  EXPECT_TRUE(fs::is_directory(*resolved));
  // Checks for side effects as well: the ignored variable's directory must not be created.
  EXPECT_FALSE(fs::exists(dir_.path() / "xdg"));
}

TEST_F(DataDirTest, ADirectoryThatCannotBeCreatedStopsStartUp) {
  // The path is absolute and therefore chosen, but it names a regular file, so the application's
  // directory cannot be created beneath it. There is no fallback to HOME at that point.
  dir_.put("file", "x");
  set("XDG_DATA_HOME", (dir_.path() / "file").c_str());
  auto resolved = resolve_data_dir(DataDirRule::kXdg);
  ASSERT_FALSE(resolved);
  EXPECT_TRUE(resolved.error().starts_with("cannot create data dir: ")) << resolved.error();
}

}  // namespace
}  // namespace velto

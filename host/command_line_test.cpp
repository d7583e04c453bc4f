/*
 * Tests the command line in three parts: what the parser decides, what the fixed texts say, and
 * which task files are accepted. The parser and text tests work on strings alone. The file tests
 * use a fixture that builds a temporary folder with ordinary files, an unreadable one, a FIFO and
 * two symlinks, then deletes it. Both large tests walk a table of cases and add the input to the
 * failure message, so a broken row can be told from the others.
 */
#include "host/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/app_config.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

TEST(ParseCommandLine, DecidesWhatAStartAsksFor) {
  struct Case {
    std::vector<std::string_view> args;
    StartRequest request;
    // One column serves three fields; `request` says which of them it is compared with.
    std::string detail;  // the action, the file or the error
  };
  // The parser does not judge file names: "" and a bare "next-task" are both files, and an empty
  // name is left for check_task_file to refuse. After "--" even "--help" is a file. Once a file
  // comes first, a later "--help" is an extra argument and not an option.
  const Case cases[] = {
      {{}, StartRequest::kRun, ""},
      {{"--"}, StartRequest::kRun, ""},
      {{"--help"}, StartRequest::kHelp, ""},
      {{"-h"}, StartRequest::kHelp, ""},
      {{"--version"}, StartRequest::kVersion, ""},
      {{"--next-task"}, StartRequest::kAction, "next-task"},
      {{"--show"}, StartRequest::kAction, "show"},
      {{"--hide"}, StartRequest::kAction, "hide"},
      {{"--quit"}, StartRequest::kAction, "quit"},
      {{"tasks.txt"}, StartRequest::kOpenFile, "tasks.txt"},
      {{"/home/u/todo.md"}, StartRequest::kOpenFile, "/home/u/todo.md"},
      {{"next-task"}, StartRequest::kOpenFile, "next-task"},
      {{""}, StartRequest::kOpenFile, ""},
      {{"--", "-odd.txt"}, StartRequest::kOpenFile, "-odd.txt"},
      {{"--", "--help"}, StartRequest::kOpenFile, "--help"},
      {{"a.txt", "b.txt"}, StartRequest::kUsageError, "one task file at a time; unexpected 'b.txt'"},
      {{"x", "--help"}, StartRequest::kUsageError, "one task file at a time; unexpected '--help'"},
      {{"--", "a", "b"}, StartRequest::kUsageError, "one task file at a time; unexpected 'b'"},
      {{"-next-task"}, StartRequest::kUsageError, "unknown option '-next-task'"},
      {{"--next"}, StartRequest::kUsageError, "unknown option '--next'"},
      {{"--show", "--hide"}, StartRequest::kUsageError, "'--show' takes no further arguments"},
      {{"--verbose"}, StartRequest::kUsageError, "unknown option '--verbose'"},
      {{"-v"}, StartRequest::kUsageError, "unknown option '-v'"},
      {{"-"}, StartRequest::kUsageError, "unknown option '-'"},
      {{"--help=x"}, StartRequest::kUsageError, "unknown option '--help=x'"},
      {{"--HELP"}, StartRequest::kUsageError, "unknown option '--HELP'"},
      {{"--help", "--version"}, StartRequest::kUsageError, "'--help' takes no further arguments"},
      {{"--version", "x"}, StartRequest::kUsageError, "'--version' takes no further arguments"},
      {{"--show", "todo.txt"}, StartRequest::kUsageError, "'--show' takes no further arguments"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets keep an empty argument visible: {""} shows as "<>", while no arguments show as
    // nothing.
    for (std::string_view arg : c.args) shown += "<" + std::string(arg) + ">";
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.request, c.request) << shown;
    // These three lines also require the fields that do not belong to the request to be empty, so
    // a leftover file in an action line fails too.
    EXPECT_EQ(line.action, c.request == StartRequest::kAction ? c.detail : "") << shown;
    EXPECT_EQ(line.file, c.request == StartRequest::kOpenFile ? c.detail : "") << shown;
    EXPECT_EQ(line.error, c.request == StartRequest::kUsageError ? c.detail : "") << shown;
  }
}

TEST(CommandLineTexts, NameTheProgramItsFormsOptionsAndVersion) {
  const std::string usage = usage_text();
  EXPECT_TRUE(usage.starts_with("Usage: velto [FILE]\n"));
  EXPECT_TRUE(usage.ends_with("\n"));
  // Looks for the option names alone, so the help can be reworded freely.
  for (const char* option : {"--help", "--version", "--next-task", "--show", "--hide", "--quit"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // The banner runs natively on layer-shell compositors; the help must not say it needs X11.
  EXPECT_EQ(usage.find("needs an X11"), std::string::npos);
  EXPECT_EQ(usage_error_text("unknown option '--bogus'"),
            "velto: unknown option '--bogus'\nTry 'velto --help' for more information.\n");
  // Built from the same constant as the code, so a new version number needs no change here.
  EXPECT_EQ(version_text(), "velto " + std::string(app_config::kVersion) + "\n");
}

// gtest makes a fresh fixture for each test, so each gets a folder of its own and cannot see
// another's changes.
class CheckTaskFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array, and it holds the
    // folder's real name only after the call.
    char name[] = "/tmp/velto-cmdline-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    // Has to come before week.md is written, since ofstream does not create folders.
    fs::create_directories(dir_ / "notes");
    std::ofstream(dir_ / "todo.txt") << "[ ] one\n";
    std::ofstream(dir_ / "notes/week.md") << "[ ] two\n";
    std::ofstream(dir_ / "locked.txt") << "[ ] three\n";
    // Done after the text is written, as the file could not be opened for writing afterwards.
    // TearDown can still delete it, because deleting depends on the folder's permissions.
    fs::permissions(dir_ / "locked.txt", fs::perms::none);
    // Nothing opens the other end, so a check that opened the pipe in blocking mode would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink("todo.txt", dir_ / "link.txt");
    fs::create_symlink("gone.txt", dir_ / "dangling.txt");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(CheckTaskFile, GivesTheAbsolutePathOrOneLineNamingThePathAndTheReason) {
  const std::string d = dir_.string();
  struct Case {
    std::string file;
    fs::path cwd;
    std::string expected;  // the absolute path, or the error
    bool ok;
  };
  const std::vector<Case> cases = {
      {d + "/todo.txt", "/", d + "/todo.txt", true},
      {"todo.txt", dir_, d + "/todo.txt", true},
      {"./notes/week.md", dir_, d + "/notes/week.md", true},
      {"../todo.txt", dir_ / "notes", d + "/todo.txt", true},
      {"week.md", dir_ / "notes", d + "/notes/week.md", true},
      // A link is opened through, and kept as the user named it.
      {"link.txt", dir_, d + "/link.txt", true},
      {"missing.txt", dir_, "cannot open 'missing.txt': No such file or directory", false},
      {d + "/missing.txt", "/", "cannot open '" + d + "/missing.txt': No such file or directory", false},
      {"dangling.txt", dir_, "cannot open 'dangling.txt': No such file or directory", false},
      {"notes", dir_, "cannot open 'notes': Is a directory", false},
      {d, "/", "cannot open '" + d + "': Is a directory", false},
      {"todo.txt/", dir_, "cannot open 'todo.txt/': Not a directory", false},
      {"pipe", dir_, "cannot open 'pipe': not a regular file", false},
      {"", dir_, "cannot open '': No such file or directory", false},
  };
  for (const Case& c : cases) {
    const Result<std::string> checked = check_task_file(c.file, c.cwd);
    // Stops here on a mismatch, because the next line reads the value or the error according to
    // what was expected.
    ASSERT_EQ(checked.ok(), c.ok) << c.file;
    EXPECT_EQ(c.ok ? *checked : checked.error(), c.expected) << c.file;
  }
}

TEST_F(CheckTaskFile, RefusesAFileThisUserCannotRead) {
  // Permission bits do not hold root back, so the open would succeed there.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; tests/app/command-line.test.sh checks this as a user";
  const Result<std::string> checked = check_task_file("locked.txt", dir_);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), "cannot open 'locked.txt': Permission denied");
}

}  // namespace
}  // namespace velto

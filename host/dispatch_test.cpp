/*
 * Runs commands through dispatch_command and compares the reply or error text with what reached
 * the fake window, the file on disk and the cursor. The fixture gives each test its own temporary
 * directory and state; run() passes a window or none and asks for the bare result. The paging test
 * instead passes a PageDocument and feeds each reply's version into the next call, so its steps
 * depend on their order. The out-of-memory test repeats one edit with a later allocation failing
 * each time.
 */
#include "host/dispatch.h"

#include <cstdlib>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "base/large_allocation_failures.h"
#include "document/document.h"
#include "editing/reading.h"

namespace fs = std::filesystem;

namespace velto {
namespace {

using nlohmann::json;

// Kept by hand and checked one way: a command renamed or dropped in the table fails the test,
// while one added to the table alone goes unnoticed here.
constexpr const char* kCommands[] = {
    "cmd_get_state",        "cmd_update_setting",  "cmd_push_recent_file",   "cmd_set_position",
    "cmd_navigate_task",    "cmd_read_document",   "cmd_parse_tasks",        "cmd_create_file",
    "cmd_toggle_task",      "cmd_append_task",     "cmd_insert_task_after",  "cmd_edit_task_line",
    "cmd_delete_task",      "cmd_move_task",       "cmd_show_banner",        "cmd_hide_banner",
    "cmd_get_monitors",     "cmd_move_to_monitor", "cmd_start_watcher",      "cmd_register_shortcuts",
    "open_file_natively",   "cmd_get_tutorial_path", "cmd_get_version",
};

TEST(CommandTable, KnowsEveryCommandByItsExactName) {
  for (const char* name : kCommands) EXPECT_TRUE(is_table_command(name)) << name;
  for (const char* name : {"CMD_GET_STATE", "cmd_get_State", "Open_file_natively", "cmd_get_state ", "", "shell:window.setSize"}) {
    EXPECT_FALSE(is_table_command(name)) << name;
  }
}

// A window that answers from fields the test sets.
struct FakeShell : Shell {
  Status show_banner() override { return show_answer; }
  Status hide_banner() override { return {}; }
  Result<std::vector<MonitorInfo>> get_monitors() override { return monitors; }
  // The index is unsigned, so an upper bound is enough. A refusal returns before moved_to is
  // touched.
  Status move_to_monitor(uint64_t index) override {
    if (index >= monitors.size()) return fail("bad monitor index");
    moved_to = index;
    return {};
  }
  Status unregister_all_shortcuts() override { return {}; }
  Result<bool> register_next_task_shortcut(const std::string&) override { return true; }

  Status show_answer;
  std::vector<MonitorInfo> monitors;
  // Out of range for the two monitors the test sets up, so a 1 here can only have come from the
  // call.
  uint64_t moved_to = 99;
};

class Dispatch : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/velto-dispatch-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    state_ = std::make_unique<AppState>(dir_, AppStateData{});
  }
  // GoogleTest calls this after a failed ASSERT as well, so the directory goes away either way.
  void TearDown() override { fs::remove_all(dir_); }

  // No page is passed, so a result comes back bare rather than wrapped with a version, and emitted
  // events are dropped.
  Result<std::string> run(Shell* shell, const char* name, const json& args = json::object()) {
    CommandContext ctx{*state_, shell, [](const char*) {}, dir_};
    return dispatch_command(ctx, name, args);
  }

  fs::path dir_;
  std::unique_ptr<AppState> state_;
};

TEST_F(Dispatch, WindowCommandsReachTheShell) {
  FakeShell shell;
  shell.monitors = {{"DP-1", 2560, 1440, 0, 0, 2.0}, {"HDMI-1", 1920, 1080, -1920, 120, 1.0}};
  Result<std::string> monitors = run(&shell, "cmd_get_monitors");
  ASSERT_TRUE(monitors.ok()) << monitors.error();
  // Compared as raw text because parsing into nlohmann::json sorts the keys and would hide a
  // change in their order.
  EXPECT_EQ(*monitors,
            R"([{"name":"DP-1","width":2560,"height":1440,"x":0,"y":0,"scale_factor":2.0},)"
            R"({"name":"HDMI-1","width":1920,"height":1080,"x":-1920,"y":120,"scale_factor":1.0}])");

  Result<std::string> moved = run(&shell, "cmd_move_to_monitor", {{"monitorIndex", 1}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(*moved, "null");
  EXPECT_EQ(shell.moved_to, 1u);
  // 5 decodes as a valid argument, so the refusal comes from the shell, and its text must arrive
  // unaltered.
  EXPECT_EQ(run(&shell, "cmd_move_to_monitor", {{"monitorIndex", 5}}).error(), "bad monitor index");

  shell.show_answer = fail("show: no window");
  EXPECT_EQ(run(&shell, "cmd_show_banner").error(), "show: no window");
  EXPECT_EQ(*run(&shell, "cmd_hide_banner"), "null");
  EXPECT_EQ(*run(&shell, "cmd_register_shortcuts", {{"nextTask", "Ctrl+Alt+N"}}), "null");
}

TEST_F(Dispatch, WithoutAWindowTheWindowCommandsSaySo) {
  for (const char* name : {"cmd_show_banner", "cmd_hide_banner", "cmd_get_monitors"}) {
    EXPECT_EQ(run(nullptr, name).error(), std::string("no window: '") + name + "' needs the banner window");
  }
  EXPECT_THAT(run(nullptr, "cmd_move_to_monitor", {{"monitorIndex", 0}}).error(), testing::StartsWith("no window"));
  EXPECT_THAT(run(nullptr, "cmd_register_shortcuts", {{"nextTask", "x"}}).error(), testing::StartsWith("no window"));
  // Argument errors still come first.
  EXPECT_THAT(run(nullptr, "cmd_move_to_monitor", {{"monitorIndex", -1}}).error(), testing::StartsWith("invalid args"));
}

TEST_F(Dispatch, TextResultsAreJsonStrings) {
  EXPECT_EQ(*run(nullptr, "cmd_get_version"), R"("1.0.6")");
  // The fixture's directory doubles as resource_dir and holds no guide.
  EXPECT_EQ(run(nullptr, "cmd_get_tutorial_path").error(), "USER_GUIDE.md not found in bundle");
}

TEST_F(Dispatch, TutorialPathWithBytesThatAreNotUtf8) {
  // The byte 0xff occurs in no valid UTF-8, which JSON text has to be, so the reply is expected to
  // carry U+FFFD (ef bf bd) in its place.
  const fs::path resources = dir_ / "res\xff";
  fs::create_directories(resources);
  std::ofstream(resources / "USER_GUIDE.md") << "# Guide\n";
  CommandContext ctx{*state_, nullptr, [](const char*) {}, resources};
  Result<std::string> path = dispatch_command(ctx, "cmd_get_tutorial_path", json::object());
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(json::parse(*path), (dir_ / "res\xef\xbf\xbd" / "USER_GUIDE.md").string());
}

// Every line-editing command takes the text its line was seen with; the
// argument may be left out, as callers before it did.
TEST_F(Dispatch, LineEditsPassTheSeenTextOn) {
  const fs::path file = dir_ / "t.txt";
  const std::string text = "[ ] new\n[ ] milk\n";
  const std::vector<std::pair<const char*, json>> calls = {
      {"cmd_toggle_task", {{"lineNumber", 0}}},
      {"cmd_delete_task", {{"lineNumber", 0}}},
      {"cmd_edit_task_line", {{"lineNumber", 0}, {"newText", "x"}, {"mode", ""}}},
      {"cmd_insert_task_after", {{"targetLine", 0}, {"text", "x"}}},
      {"cmd_move_task", {{"fromLine", 0}, {"toLine", 2}}},
  };
  for (const auto& [name, base] : calls) {
    json args = base;
    args["filePath"] = file.string();
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // command reads it.
    std::ofstream(file, std::ios::trunc) << text;
    args["expectedText"] = "milk";
    EXPECT_EQ(run(nullptr, name, args).error(), "the file changed on disk; reloaded") << name;
    args["expectedText"] = "new";
    EXPECT_TRUE(run(nullptr, name, args).ok()) << name;
    std::ofstream(file, std::ios::trunc) << text;
    args.erase("expectedText");
    EXPECT_TRUE(run(nullptr, name, args).ok()) << name;
  }
}

// A tick as the page makes it: the toggle's reply, then a step of the cursor
// through the file that still says the same, answered without the document.
// Any change on disk, of the same size or not, is read and sent.
TEST_F(Dispatch, APageStepsWithoutTheDocumentOnlyWhileTheFileSaysTheSame) {
  const fs::path file = dir_ / "t.txt";
  std::ofstream(file) << "# A\n- [ ] one\n- [ ] two\n## B\n- [ ] three\n";
  DocumentSync sync;
  std::string have;
  auto page_call = [&](const char* name, json args) {
    args["filePath"] = file.string();
    // Views `have` without copying it, so `have` may be reassigned only after the dispatch has
    // returned.
    const PageDocument page{sync, have};
    CommandContext ctx{*state_, nullptr, [](const char*) {}, dir_};
    Result<std::string> result = dispatch_command(ctx, name, args, &page);
    EXPECT_TRUE(result.ok()) << name << ": " << result.error();
    const json reply = json::parse(result.ok() ? *result : "{}");
    have = reply.value("v", "");
    return reply;
  };
  auto cursor = [&] {
    // The lock is released when the lambda returns, before the next command needs the state.
    Result<StateLock> lock = state_->lock_data();
    return std::pair{lock->data().current_section, lock->data().current_task};
  };
  using Cursor = std::pair<uint64_t, uint64_t>;

  EXPECT_TRUE(page_call("cmd_parse_tasks", json::object()).contains("doc"));
  EXPECT_TRUE(page_call("cmd_toggle_task", {{"lineNumber", 1}}).contains("set"));
  // Equality with a one-key object also rules out "set" and "doc": the reply is the version alone.
  EXPECT_EQ(page_call("cmd_navigate_task", {{"direction", "next"}}), json({{"v", have}}));
  EXPECT_EQ(cursor(), (Cursor{0, 1}));
  EXPECT_EQ(page_call("cmd_navigate_task", {{"direction", "next"}}), json({{"v", have}}));
  // Task 1 is the last of section A, so the step crosses into B, and "prev" below crosses back.
  EXPECT_EQ(cursor(), (Cursor{1, 0}));
  EXPECT_EQ(page_call("cmd_navigate_task", {{"direction", "prev"}}), json({{"v", have}}));
  EXPECT_EQ(cursor(), (Cursor{0, 1}));

  struct Change {
    const char* name;
    std::string text;  // written by another program
    bool news;
  };
  // The rows build on each other: the first repeats what the toggle left, and "twO" keeps the
  // size, so comparing sizes would not notice it.
  const Change changes[] = {
      {"the same bytes again", "# A\n- [x] one\n- [ ] two\n## B\n- [ ] three\n", false},
      {"one letter, same size", "# A\n- [x] one\n- [ ] twO\n## B\n- [ ] three\n", true},
      {"a task added", "# A\n- [x] one\n- [ ] twO\n## B\n- [ ] three\n- [ ] four\n", true},
  };
  for (const Change& c : changes) {
    std::ofstream(file, std::ios::trunc) << c.text;
    // A copy, since page_call overwrites `have`.
    const std::string before = have;
    const json reply = page_call("cmd_navigate_task", {{"direction", "last"}});
    EXPECT_EQ(reply.contains("set") || reply.contains("doc"), c.news) << c.name;
    EXPECT_EQ(have != before, c.news) << c.name;
    const json now = json::parse(document_to_json(document_from_text(c.text)));
    // "last" lands on {1, 0} for the first two rows and on {1, 1} once "four" is added.
    EXPECT_EQ(cursor(), (Cursor{1, now["sections"][1]["tasks"].size() - 1})) << c.name;
  }

  // A reloaded page holds nothing: the whole document, and the cursor still steps.
  have.clear();
  // An empty version never matches, even though `sync` still remembers the document.
  EXPECT_TRUE(page_call("cmd_navigate_task", {{"direction", "first"}}).contains("doc"));
  EXPECT_EQ(cursor(), (Cursor{0, 0}));
}

// Memory running out at any large allocation of an edit on a large file: the
// reply is a success only when the file changed, and a failure after the
// change was written says so.
TEST_F(Dispatch, RunningOutOfMemoryNeverMisreportsAWrite) {
  // One line of over a mebibyte makes each copy of the text a large allocation.
  const std::string before = "[ ] " + std::string(1 << 20, 'a') + "\n";
  const std::string after = "[x] " + std::string(1 << 20, 'a') + "\n";
  const fs::path file = dir_ / "t.txt";
  bool succeeded = false;
  for (long n = 0; n < 30 && !succeeded; ++n) {
    SCOPED_TRACE("large allocation " + std::to_string(n) + " fails");
    std::ofstream(file, std::ios::trunc) << before;
    g_large_size = 1 << 20;
    g_large_allocations_left = n;
    Result<std::string> reply = run(nullptr, "cmd_toggle_task", {{"filePath", file.string()}, {"lineNumber", 0}});
    // Disarmed before the file is read back, or the test's own large buffer could be the one that
    // fails.
    g_large_allocations_left = -1;
    g_large_size = 0;
    const bool changed = *read_whole_file(file) == after;
    succeeded = reply.ok();
    if (reply.ok()) {
      EXPECT_TRUE(changed);
    } else if (changed) {
      EXPECT_THAT(reply.error(), testing::AnyOf(testing::HasSubstr("(the change was saved)"),
                                                testing::HasSubstr("(the file is as the command left it)")));
    } else {
      EXPECT_EQ(reply.error().find("saved"), std::string::npos) << reply.error();
    }
  }
  // Without a success inside 30 rounds, later failure points would have gone untried.
  EXPECT_TRUE(succeeded);
}

TEST_F(Dispatch, UnknownNamesAreNotFound) {
  EXPECT_EQ(run(nullptr, "cmd_Get_state").error(), "command cmd_Get_state not found");
  // The arguments are an array here, yet the unknown name is what gets reported.
  EXPECT_EQ(run(nullptr, "cmd_nope", json::array()).error(), "command cmd_nope not found");
}

}  // namespace
}  // namespace velto

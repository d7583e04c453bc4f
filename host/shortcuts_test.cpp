/*
 * Checks that registering the next-task shortcut keeps three things in step: the desktop's
 * registration, the setting in memory and the state file. Each RegisterShortcuts case runs the
 * command against a fake shell with prepared answers and a real AppState in a fresh temporary
 * folder, then compares the recorded calls, the stored text and the file. The order they pin down
 * is unregister, register, store, save, and a failing step leaves the later ones undone. A
 * separate table covers start-up, which registers without storing anything and reports a refusal
 * on stderr.
 */
#include "host/shortcuts.h"

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "state/settings.h"
#include "state/state_file.h"

namespace fs = std::filesystem;

namespace velto {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Records the shortcut calls in order; each answer is set by the test.
struct FakeShell : Shell {
  Status show_banner() override { return {}; }
  Status hide_banner() override { return {}; }
  Result<std::vector<MonitorInfo>> get_monitors() override { return std::vector<MonitorInfo>{}; }
  Status move_to_monitor(uint64_t) override { return {}; }

  // The call is recorded before the answer is returned, so a removal that fails still shows that
  // it was tried.
  Status unregister_all_shortcuts() override {
    calls.push_back("unregister");
    return unregister_answer;
  }
  Result<bool> register_next_task_shortcut(const std::string& accelerator) override {
    calls.push_back("register " + accelerator);
    return register_answer;
  }

  Status unregister_answer;
  // Three outcomes matter: true when the shortcut is registered, false when the text names none,
  // and an error when the registration is refused.
  Result<bool> register_answer = true;
  std::vector<std::string> calls;
};

class RegisterShortcuts : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/velto-shortcut-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    AppStateData data;
    // Differs from every text the tests register, so a setting left alone can be told from one
    // that was stored.
    data.shortcut_next_task = "Cmd+Alt+Shift+N";
    state_ = std::make_unique<AppState>(dir_, data);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string stored() { return (*state_->lock_data()).data().shortcut_next_task; }
  // A missing or unreadable file reads as empty text; the failure cases rely on this to show that
  // nothing was saved.
  std::string state_file() {
    Result<std::string> text = read_whole_file(state_file_path(dir_));
    return text ? *text : "";
  }

  fs::path dir_;
  std::unique_ptr<AppState> state_;
  FakeShell shell_;
};

TEST_F(RegisterShortcuts, ReplacesTheShortcutThenStoresAndSavesIt) {
  ASSERT_TRUE(cmd_register_shortcuts(shell_, *state_, "Ctrl+Alt+Shift+N").ok());
  // ElementsAre compares the whole list in order: the old shortcut goes first, and no other call
  // is recorded.
  EXPECT_THAT(shell_.calls, testing::ElementsAre("unregister", "register Ctrl+Alt+Shift+N"));
  EXPECT_EQ(stored(), "Ctrl+Alt+Shift+N");
  EXPECT_THAT(state_file(), HasSubstr(R"("shortcut_next_task": "Ctrl+Alt+Shift+N")"));
}

TEST_F(RegisterShortcuts, TextThatDoesNotParseIsStoredWithNoShortcutLeft) {
  // false is an answer and not a failure, so the command still succeeds and keeps the text exactly
  // as given.
  shell_.register_answer = false;
  ASSERT_TRUE(cmd_register_shortcuts(shell_, *state_, "Nonsense+Key+").ok());
  EXPECT_EQ(stored(), "Nonsense+Key+");
  EXPECT_THAT(state_file(), HasSubstr("Nonsense+Key+"));
}

TEST_F(RegisterShortcuts, AFailedRemovalStopsBeforeAnythingChanges) {
  shell_.unregister_answer = fail("keybinder: no display");
  Status status = cmd_register_shortcuts(shell_, *state_, "Ctrl+Alt+Shift+N");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "keybinder: no display");
  EXPECT_THAT(shell_.calls, testing::ElementsAre("unregister"));
  EXPECT_EQ(stored(), "Cmd+Alt+Shift+N");
  EXPECT_EQ(state_file(), "");
}

// A text the state could not keep is refused before the old shortcut goes.
TEST_F(RegisterShortcuts, ATooLongTextChangesNothing) {
  // The first text is one character over the limit and pins the bound itself; the second is 17 *
  // 1048576 = 17825792 characters. Neither round changes anything, so both can share one fixture.
  for (const std::string& text : {std::string(kMaxSettingText + 1, 'N'), std::string(17 << 20, 'N')}) {
    Status status = cmd_register_shortcuts(shell_, *state_, text);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "bad text");
    EXPECT_THAT(shell_.calls, testing::IsEmpty());
    EXPECT_EQ(stored(), "Cmd+Alt+Shift+N");
    EXPECT_EQ(state_file(), "");
  }
}

TEST_F(RegisterShortcuts, ARefusedRegistrationLeavesTheStateAlone) {
  // The refusal arrives after the removal, yet the setting keeps its old text and no file is
  // written.
  shell_.register_answer = fail("shortcut taken");
  Status status = cmd_register_shortcuts(shell_, *state_, "Ctrl+Alt+Shift+N");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "shortcut taken");
  EXPECT_EQ(stored(), "Cmd+Alt+Shift+N");
  EXPECT_EQ(state_file(), "");
}

// The one command that reports a failed save; the change stays in memory.
TEST_F(RegisterShortcuts, PassesAFailedSaveOn) {
  fs::create_directory(state_file_path(dir_));  // state.json cannot be written as a file
  Status status = cmd_register_shortcuts(shell_, *state_, "Ctrl+Alt+Shift+N");
  ASSERT_FALSE(status.ok());
  EXPECT_THAT(status.error(), StartsWith("write: "));
  EXPECT_EQ(stored(), "Ctrl+Alt+Shift+N");
  // Saving comes after both calls, so its failure does not take the new registration back.
  EXPECT_THAT(shell_.calls, testing::ElementsAre("unregister", "register Ctrl+Alt+Shift+N"));
}

// A failure does not stop start-up, and the user hears of it once; a
// shortcut that holds, or text that names none, says nothing.
TEST(StartupShortcut, SaysOnceWhenTheShortcutCannotBeRegistered) {
  struct Case {
    Result<bool> answer;
    const char* said;
  };
  // The refusal text is written to read on after "velto: the shortcut Cmd+Alt+Shift+N is ", which
  // start-up puts in front of it.
  const Case cases[] = {
      {fail("not available on this desktop: bind `velto --next-task` in the keyboard settings"),
       "velto: the shortcut Cmd+Alt+Shift+N is not available on this desktop: bind `velto --next-task` in the "
       "keyboard settings\n"},
      {true, ""},
      {false, ""},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    shell.register_answer = c.answer;
    testing::internal::CaptureStderr();
    register_startup_shortcut(shell, "Cmd+Alt+Shift+N");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    // Unlike the command, start-up does not unregister first.
    EXPECT_THAT(shell.calls, testing::ElementsAre("register Cmd+Alt+Shift+N"));
  }
}

}  // namespace
}  // namespace velto

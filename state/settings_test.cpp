/*
 * Checks that an accepted setting or recent file reaches both the record in memory and state.json,
 * and that a refused setting reaches neither. A table feeds cmd_update_setting one key and value
 * at a time and compares the reply, the parsed file and cmd_get_state with one expected record.
 * The remaining tests cover failed saves, mended text, the order and limit of recent files, and
 * the lock when threads compete or a holder throws. Each test builds its own ScratchDir and
 * AppState, so nothing carries over between them.
 */
#include "state/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "state/state_file.h"
#include "state/state_json.h"
#include "state/test_support.h"

namespace velto {
namespace {
namespace fs = std::filesystem;
using testing_support::ScratchDir;

// One call and its outcome. `expect` makes the same change by hand on a copy of the start record,
// so a row also fails when some other field moves; refused rows keep the default, which changes
// nothing.
struct SettingCase {
  std::string key;
  std::string value;
  std::string error;  // empty: accepted
  std::function<void(AppStateData&)> expect = [](AppStateData&) {};
};

// Any key other than the first four gives the shortcut field, so callers must pass only the five
// text settings.
std::string& text_setting(AppStateData& d, std::string_view key) {
  if (key == "font_size") return d.font_size;
  if (key == "edit_task_mode") return d.edit_task_mode;
  if (key == "autoscroll_unit") return d.autoscroll_unit;
  if (key == "banner_position") return d.banner_position;
  return d.shortcut_next_task;
}

// For whole numbers one leading "+" is dropped and leading zeros are allowed: "+80" gives 80 and
// "007" gives 7. One more than 18446744073709551615 no longer fits 64 bits and is refused.
std::vector<SettingCase> setting_cases() {
  std::vector<SettingCase> cases = {
      {"theme", "dark", "", [](auto& d) { d.theme = "dark"; }},
      {"theme", "light", "", [](auto& d) { d.theme = "light"; }},
      {"theme", "system", "", [](auto& d) { d.theme = "system"; }},
      {"theme", "Dark", "bad theme"},
      {"theme", "", "bad theme"},
      {"theme", "dark ", "bad theme"},
      {"pinned", "true", "", [](auto& d) { d.pinned = true; }},
      {"expanded", "true", "", [](auto& d) { d.expanded = true; }},
      {"auto_hide", "false", "", [](auto& d) { d.auto_hide = false; }},
      {"show_counter", "false", "", [](auto& d) { d.show_counter = false; }},
      {"pinned", "True", "bad bool"},
      {"show_counter", "1", "bad bool"},
      {"auto_hide", "", "bad bool"},
      {"opacity", "80", "", [](auto& d) { d.opacity = 80; }},
      {"opacity", "+80", "", [](auto& d) { d.opacity = 80; }},
      {"opacity", "0", "", [](auto& d) { d.opacity = 0; }},  // stored, not clamped
      {"opacity", "255", "", [](auto& d) { d.opacity = 255; }},
      {"opacity", "007", "", [](auto& d) { d.opacity = 7; }},
      {"monitor_index", "18446744073709551615", "", [](auto& d) { d.monitor_index = 18446744073709551615u; }},
      {"monitor_index", "+2", "", [](auto& d) { d.monitor_index = 2; }},
      {"monitor_index", "18446744073709551616", "bad index"},
      {"monitor_index", "-1", "bad index"},
      {"banner_width_pct", "500", "", [](auto& d) { d.banner_width_pct = 500; }},
      {"banner_width_pct", "4294967295", "", [](auto& d) { d.banner_width_pct = 4294967295u; }},
      {"banner_width_pct", "4294967296", "bad u32"},
      {"autohide_delay", "2", "", [](auto& d) { d.autohide_delay = 2; }},
      {"autohide_delay", "+1.5", "", [](auto& d) { d.autohide_delay = 1.5; }},
      {"autohide_delay", "-1", "", [](auto& d) { d.autohide_delay = -1; }},
      {"autohide_delay", ".5", "", [](auto& d) { d.autohide_delay = 0.5; }},
      {"autohide_delay", "5.", "", [](auto& d) { d.autohide_delay = 5; }},
      {"autoscroll_value", "25E-1", "", [](auto& d) { d.autoscroll_value = 2.5; }},
      {"autoscroll_value", "1e-400", "", [](auto& d) { d.autoscroll_value = 0; }},  // rounds to zero
      {"autoscroll_value", "1.7976931348623157e308", "", [](auto& d) { d.autoscroll_value = 1.7976931348623157e308; }},
      {"font_size", "huge", "", [](auto& d) { d.font_size = "huge"; }},
      {"font_size", "", "", [](auto& d) { d.font_size = ""; }},
      {"edit_task_mode", "full", "", [](auto& d) { d.edit_task_mode = "full"; }},
      {"autoscroll_unit", "min", "", [](auto& d) { d.autoscroll_unit = "min"; }},
      {"banner_position", "top-left", "", [](auto& d) { d.banner_position = "top-left"; }},
      {"shortcut_next_task", "Ctrl+Alt+Shift+N", "", [](auto& d) { d.shortcut_next_task = "Ctrl+Alt+Shift+N"; }},
  };
  // Text settings are bounded, so the next start can always load the file.
  for (const char* key : {"font_size", "edit_task_mode", "autoscroll_unit", "banner_position", "shortcut_next_task"}) {
    // The limit is inclusive: 256 bytes are kept, 257 refused. The 17 MiB value alone would pass
    // the 16 MiB above which read_state_file sets a file aside, and 128 bad bytes count as 384
    // once mended.
    const std::string longest(kMaxSettingText, 'x');
    // The lambda runs after this loop has ended, so it must hold its own copy of `longest`.
    cases.push_back({key, longest, "", [key, longest](AppStateData& d) { text_setting(d, key) = longest; }});
    cases.push_back({key, std::string(kMaxSettingText + 1, 'x'), "bad text"});
    cases.push_back({key, std::string(17 << 20, 'x'), "bad text"});
    // Each bad byte becomes three bytes of U+FFFD: what is stored counts.
    cases.push_back({key, std::string(kMaxSettingText / 2, '\xff'), "bad text"});
  }
  // Only "256" fails on range; the others are empty once a plus is dropped or hold a character
  // that is not a digit. That is why "-0" is refused, and "++8", which loses just one plus.
  for (const char* bad : {"256", "-0", "-1", "+", "", " 80", "80 ", "8.0", "0x10", "++8", "1e2"})
    cases.push_back({"opacity", bad, "bad u8"});
  // Words the usual number parsers accept, and anything past the largest
  // double, have no JSON form: refused so the state file stays loadable.
  for (const char* bad : {"inf", "-inf", "Infinity", "nan", "NaN", "1e400", "-1e309", "", ".", "e5", "1e", "1e+",
                          " 1", "1 ", "0x1p3", "1,5", "--1", "+-1"}) {
    // "1e400" is well formed and gets past is_decimal_number; strtod_l then gives infinity, which
    // the finite check refuses. "1e-400" in the table above takes the same path but ends as zero
    // and is stored.
    cases.push_back({"autohide_delay", bad, "bad f64"});
    cases.push_back({"autoscroll_value", bad, "bad f64"});
  }
  // The first three are real fields of the record, yet not settable by this command. The length 8
  // keeps the NUL after "opacity"; without it the string would end there and be a valid key.
  for (std::string key : {std::string("current_task"), std::string("current_section"), std::string("recent_files"),
                          std::string("Theme"), std::string("theme "), std::string(), std::string("opacity\0", 8)})
    cases.push_back({key, "1", "unknown setting: " + key});
  return cases;
}

// Cuts the value to 40 characters, as one failed row could otherwise print 17 MiB.
void PrintTo(const SettingCase& c, std::ostream* os) {
  *os << c.key << " = \"" << c.value.substr(0, 40) << (c.value.size() > 40 ? "...\"" : "\"");
}

class UpdateSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(UpdateSetting, StoresAGoodValueAndSavesOrRefusesABadOneAndChangesNothing) {
  const SettingCase& c = GetParam();
  ScratchDir dir;
  AppStateData before;
  before.shortcut_next_task = "Cmd+Alt+Shift+N";
  AppState app(dir.path(), before);

  auto reply = cmd_update_setting(app, c.key, c.value);
  // Stays equal to `before` for a refused value, so the last check of the test then shows that
  // memory did not change.
  AppStateData expected = before;
  if (c.error.empty()) {
    ASSERT_TRUE(reply) << reply.error();
    c.expect(expected);
    EXPECT_EQ(*reply, expected);
    EXPECT_EQ(*parse_state_json(dir.read("state.json")), expected);
  } else {
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.error);
    EXPECT_FALSE(dir.has("state.json"));
  }
  EXPECT_EQ(*cmd_get_state(app), expected);
}

// The index keeps names apart, since many rows share a key. Characters that GoogleTest does not
// allow, such as the blank in "theme ", become underscores; the cast is needed because isalnum is
// undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Table, UpdateSetting, ::testing::ValuesIn(setting_cases()), [](const auto& info) {
  std::string name = std::to_string(info.index) + "_" + info.param.key;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

TEST(UpdateSetting, AFailedSaveKeepsTheChangeAndReportsSuccess) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "state.json" / "blocker");  // the file cannot be replaced
  AppState app(dir.path(), AppStateData{});
  // change_and_save commits before it saves and drops the status of the save, so the reply and the
  // record both hold 55.
  auto reply = cmd_update_setting(app, "opacity", "55");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->opacity, 55);
  EXPECT_EQ(cmd_get_state(app)->opacity, 55);
}

// Bytes that JSON cannot carry would make every later save fail; they are
// mended on the way in, so the file keeps being written.
TEST(UpdateSetting, TextThatIsNotUtf8IsMendedAndStillSaved) {
  ScratchDir dir;
  AppState app(dir.path(), AppStateData{});
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
  auto reply = cmd_update_setting(app, "font_size", "a\xff" "b");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->font_size, "a\uFFFDb");
  ASSERT_TRUE(cmd_push_recent_file(app, "/tmp/\xe9" "t\xe9.txt"));
  auto on_disk = parse_state_json(dir.read("state.json"));
  ASSERT_TRUE(on_disk) << on_disk.error();
  EXPECT_EQ(on_disk->font_size, "a\uFFFDb");
  EXPECT_EQ(on_disk->recent_files, (std::vector<std::string>{"/tmp/\uFFFDt\uFFFD.txt"}));
}

TEST(RecentFiles, MostRecentFirstWithoutDuplicatesAtMostTen) {
  ScratchDir dir;
  AppState app(dir.path(), AppStateData{});
  for (const char* p : {"/a", "/b", "/c"}) ASSERT_TRUE(cmd_push_recent_file(app, p));
  EXPECT_EQ(cmd_get_state(app)->recent_files, (std::vector<std::string>{"/c", "/b", "/a"}));

  auto moved = cmd_push_recent_file(app, "/a");  // third moves to the front, length unchanged
  EXPECT_EQ(moved->recent_files, (std::vector<std::string>{"/a", "/c", "/b"}));

  // Compared byte for byte: other case or spelling is another entry.
  (void)cmd_push_recent_file(app, "/A");
  (void)cmd_push_recent_file(app, "/./a");
  EXPECT_EQ(cmd_get_state(app)->recent_files, (std::vector<std::string>{"/./a", "/A", "/a", "/c", "/b"}));

  // Five entries plus these five reach the limit of ten exactly, so nothing is dropped until the
  // next push.
  for (int i = 0; i < 5; ++i) (void)cmd_push_recent_file(app, "/n" + std::to_string(i));
  EXPECT_EQ(cmd_get_state(app)->recent_files.size(), 10u);
  auto eleventh = cmd_push_recent_file(app, "/eleventh");
  EXPECT_EQ(eleventh->recent_files.size(), 10u);
  EXPECT_EQ(eleventh->recent_files.front(), "/eleventh");
  EXPECT_EQ(eleventh->recent_files.back(), "/c");  // "/b", the oldest, dropped
  EXPECT_EQ(parse_state_json(dir.read("state.json"))->recent_files, eleventh->recent_files);
}

// Each command holds the lock from its read to its write: pushes from two
// threads never lose one another's entries.
TEST(RecentFiles, ConcurrentPushesAllLand) {
  ScratchDir dir;
  AppState app(dir.path(), AppStateData{});
  // Two threads with five pushes each make ten, the most the list keeps. A larger count would drop
  // entries for that reason and could not be told from a lost update.
  auto push = [&](const char* prefix) {
    for (int i = 0; i < 5; ++i) (void)cmd_push_recent_file(app, prefix + std::to_string(i));
  };
  std::thread a(push, "/a"), b(push, "/b");
  a.join();
  b.join();
  auto files = cmd_get_state(app)->recent_files;
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"/a0", "/a1", "/a2", "/a3", "/a4", "/b0", "/b1", "/b2", "/b3", "/b4"}));
}

// The holder edits a copy and throws before any commit, so its changes vanish with the copy while
// unwinding releases the lock. The later update needs that lock again, and its reply would show
// any leftovers.
TEST(StateLock, AHolderThatThrowsLeavesTheRecordUnchangedAndTheLockUsable) {
  ScratchDir dir;
  AppState app(dir.path(), AppStateData{});
  EXPECT_THROW(
      {
        auto lock = app.lock_data();
        ASSERT_TRUE(lock);
        AppStateData next = lock->data();
        next.theme = "dark";
        next.recent_files.push_back("/half-done");
        throw std::runtime_error("failed mid-change");
      },
      std::runtime_error);
  auto after = cmd_update_setting(app, "pinned", "true");
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after->theme, "system");
  EXPECT_TRUE(after->recent_files.empty());
  EXPECT_TRUE(after->pinned);
}

TEST(StoreShortcut, StoresTheTextAndPassesAFailedSaveOn) {
  ScratchDir dir;
  AppState app(dir.path(), AppStateData{});
  // Only the length of the text is checked here, not whether it names a shortcut.
  ASSERT_TRUE(store_shortcut_next_task(app, "not a shortcut"));
  EXPECT_EQ(parse_state_json(dir.read("state.json"))->shortcut_next_task, "not a shortcut");

  ScratchDir blocked;
  fs::create_directories(blocked.path() / "state.json" / "blocker");
  AppState stuck(blocked.path(), AppStateData{});
  Status st = store_shortcut_next_task(stuck, "Ctrl+Alt+Shift+N");
  ASSERT_FALSE(st);
  // The data directory exists, so the step that creates it succeeds and the failure comes from
  // replacing the file: "write: " and not "mkdir: ".
  EXPECT_TRUE(st.error().starts_with("write: ")) << st.error();
  EXPECT_EQ(cmd_get_state(stuck)->shortcut_next_task, "Ctrl+Alt+Shift+N");  // kept in memory
}

}  // namespace
}  // namespace velto

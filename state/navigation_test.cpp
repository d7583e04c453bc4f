/*
 * Runs the navigation commands on real files in a scratch directory and checks where the cursor
 * ends up. Each table row plants a start cursor in an AppState, calls cmd_navigate_task, then
 * compares the cursor in memory and the record in state.json with the expected ones. The other
 * tests cover documents without tasks, the choice of file, two threads stepping at once, and a
 * cursor set outside the document. An absent state.json shows that nothing was saved, so that
 * check has to come before any successful move in the same directory.
 */
#include "state/navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "state/settings.h"
#include "state/state_json.h"
#include "state/test_support.h"

namespace velto {
namespace {
namespace fs = std::filesystem;
using testing_support::ScratchDir;
using Cursor = std::pair<uint64_t, uint64_t>;

// Sections 0 and 1 holding two and three tasks.
constexpr const char* kTwoThree = "## A\n[ ] a1\n[x] a2\n## B\n* b1\n1. b2\nplain b3\n";
// Section 0 holds no tasks; section 1 holds one.
constexpr const char* kEmptyFirst = "# Empty\n# Full\n[ ] x\n";
// Sections 0 and 2 hold tasks, section 1 none.
constexpr const char* kEmptyMiddle = "# A\n[ ] a1\n[ ] a2\n# B\n# C\n[ ] c1\n";
constexpr const char* kSingle = "# S\n[ ] only\n";
// No heading at all: one section with an empty name.
constexpr const char* kNoHeading = "[ ] Buy milk\n[ ] Call the bank\n";
// "y" stands under a path that no heading names: it gets section 3, after the
// empty section 2 of the heading "Later".
constexpr const char* kUnclaimed = "[ ] early\n# P\nlist\n* x\n## Later\n[ ] y\n";

// One row of the table. `from` goes into the record unchecked, so it may name a section or task
// that the file lacks.
struct NavCase {
  const char* name;
  const char* file;
  Cursor from;
  const char* direction;
  std::optional<Cursor> to;  // none: the command fails with "bad dir: " + direction
};

// In kTwoThree the tasks run (0,0), (0,1), (1,0), (1,1), (1,2), so "next" from (0,1) gives (1,0).
// A cursor that names no task counts as the first entry: from (7,3) "next" gives (0,1) and "prev"
// gives (0,0). The same goes for (1,0) in kEmptyMiddle, where "next" leads back to (0,1) and not
// on to (2,0).
std::vector<NavCase> nav_cases() {
  return {
      {"next_crosses_sections", kTwoThree, {0, 1}, "next", Cursor{1, 0}},
      {"prev_crosses_back", kTwoThree, {1, 0}, "prev", Cursor{0, 1}},
      {"last", kTwoThree, {0, 1}, "last", Cursor{1, 2}},
      {"next_at_end_stays", kTwoThree, {1, 2}, "next", Cursor{1, 2}},
      {"prev_at_start_stays", kTwoThree, {0, 0}, "prev", Cursor{0, 0}},
      {"first", kTwoThree, {1, 2}, "first", Cursor{0, 0}},
      {"outside_next_is_from_index_0", kTwoThree, {7, 3}, "next", Cursor{0, 1}},
      {"outside_prev", kTwoThree, {7, 3}, "prev", Cursor{0, 0}},
      {"outside_first", kTwoThree, {7, 3}, "first", Cursor{0, 0}},
      {"outside_last", kTwoThree, {99, 99}, "last", Cursor{1, 2}},
      {"task_index_past_section", kTwoThree, {0, 2}, "next", Cursor{0, 1}},
      {"first_skips_empty_section", kEmptyFirst, {0, 0}, "first", Cursor{1, 0}},
      {"next_from_empty_section", kEmptyFirst, {0, 0}, "next", Cursor{1, 0}},
      {"cursor_on_empty_middle_section", kEmptyMiddle, {1, 0}, "next", Cursor{0, 1}},
      {"next_skips_empty_middle_section", kEmptyMiddle, {0, 1}, "next", Cursor{2, 0}},
      {"single_task_outside", kSingle, {7, 3}, "next", Cursor{0, 0}},
      {"single_task_stays", kSingle, {0, 0}, "next", Cursor{0, 0}},
      {"no_heading_next", kNoHeading, {0, 0}, "next", Cursor{0, 1}},
      {"no_heading_last", kNoHeading, {7, 3}, "last", Cursor{0, 1}},
      {"unclaimed_next", kUnclaimed, {0, 1}, "next", Cursor{3, 0}},
      {"unclaimed_last", kUnclaimed, {0, 0}, "last", Cursor{3, 0}},
      {"unknown_direction", kTwoThree, {0, 1}, "Next", std::nullopt},
      {"empty_direction", kTwoThree, {0, 1}, "", std::nullopt},
  };
}

// GoogleTest picks this up by argument-dependent lookup, so a failure shows the row's name instead
// of raw bytes.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

// The rows run under the suite name Table/Navigate, so the plain TEST(Navigate, ...) tests below
// can use the name without this fixture.
class Navigate : public ::testing::TestWithParam<NavCase> {};

TEST_P(Navigate, MovesTheCursorWithoutWrappingAndSaves) {
  const NavCase& c = GetParam();
  ScratchDir dir;
  fs::path file = dir.put("todo.md", c.file);
  AppStateData start;
  start.current_section = c.from.first;
  start.current_task = c.from.second;
  AppState app(dir.path(), start);

  auto doc = cmd_navigate_task(app, file.string(), c.direction);
  AppStateData now = *cmd_get_state(app);
  if (!c.to) {
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), std::string("bad dir: ") + c.direction);
    EXPECT_EQ(Cursor(now.current_section, now.current_task), c.from);
    // The start record exists only in memory, so a file here could come only from the refused
    // command.
    EXPECT_FALSE(dir.has("state.json"));
    return;
  }
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(document_to_json(*doc), document_to_json(parse_result_to_document(parse_task_file(c.file))));
  EXPECT_EQ(Cursor(now.current_section, now.current_task), *c.to);
  // Saved even when the cursor did not move.
  EXPECT_EQ(*parse_state_json(dir.read("state.json")), now);
}

// GoogleTest needs names that are unique and made of letters, digits and underscores; the name of
// a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, Navigate, ::testing::ValuesIn(nav_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Navigate, ADocumentWithoutTasksLeavesTheCursorAndWritesNothing) {
  for (const char* text : {"", "# Only\n## headings\n", "\n\n----\n"}) {
    // "bogus" succeeds here although the table expects an error for unknown directions: without
    // tasks to step through, a bad direction is not reported.
    for (const char* direction : {"next", "first", "bogus"}) {
      ScratchDir dir;
      fs::path file = dir.put("t.txt", text);
      AppStateData start;
      // A nonzero section tells a cursor left alone from one reset to the start.
      start.current_section = 3;
      AppState app(dir.path(), start);
      auto doc = cmd_navigate_task(app, file.string(), direction);
      ASSERT_TRUE(doc) << doc.error();
      EXPECT_EQ(*cmd_get_state(app), start);
      EXPECT_FALSE(dir.has("state.json"));
    }
  }
}

TEST(Navigate, ChoosesAndReadsTheFile) {
  ScratchDir dir;
  AppState app(dir.path(), AppStateData{});
  EXPECT_EQ(cmd_navigate_task(app, "", "next").error(), "no tasks file");
  EXPECT_EQ(cmd_navigate_task(app, (dir.path() / "gone.txt").string(), "next").error(), "no tasks file");
  fs::create_directory(dir.path() / "folder");
  EXPECT_EQ(cmd_navigate_task(app, (dir.path() / "folder").string(), "next").error(), "read: Is a directory");
  // The byte 0xff cannot occur in UTF-8. A task file holding it is refused, whereas the settings
  // commands mend such text.
  EXPECT_TRUE(cmd_navigate_task(app, dir.put("bad.txt", "[ ] \xff\n").string(), "next").error().starts_with("read: "));
  EXPECT_FALSE(dir.has("state.json"));

  dir.put("tasks.txt", kTwoThree);  // the default task file
  ASSERT_TRUE(cmd_navigate_task(app, "", "last"));
  EXPECT_EQ(cmd_get_state(app)->current_task, 2u);

  // A ".json" name is still read as a text task file.
  fs::path json_named = dir.put("list.json", kSingle);
  auto doc = cmd_navigate_task(app, json_named.string(), "first");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->sections.at(0).tasks.at(0).text, "only");
}

// From (0,0) two steps lead through (0,1) to (1,0), whichever thread goes first. If both read the
// same cursor, the later write would leave (0,1), so reading the cursor and storing its successor
// must stay under one lock.
TEST(Navigate, OverlappingStepsEachApply) {
  ScratchDir dir;
  fs::path file = dir.put("t.txt", kTwoThree);
  AppState app(dir.path(), AppStateData{});
  auto step = [&] { ASSERT_TRUE(cmd_navigate_task(app, file.string(), "next")); };
  std::thread a(step), b(step);
  a.join();
  b.join();
  EXPECT_EQ(Cursor(cmd_get_state(app)->current_section, cmd_get_state(app)->current_task), Cursor(1, 0));
}

TEST(SetPosition, StoresTheCursorUncheckedAndSaves) {
  ScratchDir dir;
  fs::path file = dir.put("t.txt", kTwoThree);
  AppState app(dir.path(), AppStateData{});
  auto reply = cmd_set_position(app, 99, 99);
  ASSERT_TRUE(reply);
  EXPECT_EQ(Cursor(reply->current_section, reply->current_task), Cursor(99, 99));
  EXPECT_EQ(*parse_state_json(dir.read("state.json")), *reply);
  // Outside the document: navigation counts it as the first entry.
  ASSERT_TRUE(cmd_navigate_task(app, file.string(), "next"));
  EXPECT_EQ(Cursor(cmd_get_state(app)->current_section, cmd_get_state(app)->current_task), Cursor(0, 1));
}

}  // namespace
}  // namespace velto

/*
 * Runs a table of edits through make_line_list, one change and join_lines, then compares the whole
 * output byte for byte. The cases set files with and without a final break against inserting,
 * erasing, replacing and moving lines, mostly at the edges, where joining has to add or drop a
 * break.
 */
#include "editing/line_list.h"

#include <gtest/gtest.h>

#include <functional>

namespace velto {
namespace {

// Each case changes the lines of a file and names the exact bytes written.
TEST(LineListTest, JoinKeepsEveryUntouchedLineAndItsBreak) {
  // Moving b to the front of "a\nb" shows two rules at once: b is no longer last and gains the
  // file's first break, while a becomes last and loses its own because the file had no final
  // break.
  struct Case {
    const char* name;
    // Text with a NUL inside needs the explicit length: a bare literal would end after 3 of the 8
    // bytes.
    std::string before;
    std::function<void(LineList&)> change;
    std::string after;
  } cases[] = {
      {"nothing changed, mixed breaks", "a\r\nb\nc", [](LineList&) {}, "a\r\nb\nc"},
      {"empty last line survives", "a\n\n", [](LineList&) {}, "a\n\n"},
      {"replaced line keeps its CRLF", "a\r\nb\r\n", [](LineList& l) { replace_line(l, 0, "X"); }, "X\r\nb\r\n"},
      {"inserted line takes the first break", "a\r\nb\n", [](LineList& l) { insert_line(l, 1, "N"); },
       "a\r\nN\r\nb\n"},
      {"insert at the end of a file without final break", "a\nb", [](LineList& l) { insert_line(l, 2, "N"); },
       "a\nb\nN"},
      {"insert at the end keeps the final break", "a\r\n", [](LineList& l) { insert_line(l, 1, "N"); },
       "a\r\nN\r\n"},
      {"insert into an empty file", "", [](LineList& l) { insert_line(l, 0, "N"); }, "N"},
      {"file without any break gets \\n", "a", [](LineList& l) { insert_line(l, 0, "N"); }, "N\na"},
      {"delete the last line of a file without final break", "a\nb", [](LineList& l) { erase_line(l, 1); }, "a"},
      {"delete the only line keeps one break", "a\r\n", [](LineList& l) { erase_line(l, 0); }, "\r\n"},
      {"delete the only line of a file without break", "a", [](LineList& l) { erase_line(l, 0); }, ""},
      {"empty line moved to the end stays a line", "a\n\nb", [](LineList& l) { move_line(l, 1, 2); }, "a\nb\n\n"},
      {"emptied last line stays a line", "a\nb", [](LineList& l) { replace_line(l, 1, ""); }, "a\n\n"},
      {"move the breakless last line up", "a\nb", [](LineList& l) { move_line(l, 1, 0); }, "b\na"},
      {"moved line keeps its own break", "a\r\nb\nc\n", [](LineList& l) { move_line(l, 0, 2); }, "b\nc\na\r\n"},
      {"lone CR and NUL stay in the text", std::string("a\rb\0c\n\r\n", 8),
       [](LineList& l) { replace_line(l, 1, "X"); }, std::string("a\rb\0c\nX\r\n", 9)},
  };
  for (const auto& c : cases) {
    // The list holds views into `c.before`, which `cases` keeps alive until after the join.
    LineList list = make_line_list(c.before);
    c.change(list);
    EXPECT_EQ(join_lines(list), c.after) << c.name;
  }
}

}  // namespace
}  // namespace velto

/*
 * Checks split_lines against a table of small texts, then joins the pieces of a mixed text to show
 * that no byte is lost.
 */
#include "document/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

// `lines` and `eols` run in parallel, one item per line. They are compared apart, so a "\r" put on
// the wrong side of the split shows up in both.
struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
  std::vector<std::string> eols;
};

TEST(SplitLines, FollowsTheLineModel) {
  const std::vector<SplitCase> cases = {
      {"", {}, {}},
      {"a", {"a"}, {""}},
      {"a\n", {"a"}, {"\n"}},
      {"\n", {""}, {"\n"}},
      {"a\n\nb\n", {"a", "", "b"}, {"\n", "\n", "\n"}},
      {"a\n\n", {"a", ""}, {"\n", "\n"}},
      {"a\r\nb", {"a", "b"}, {"\r\n", ""}},
      // Only the "\r" right before "\n" belongs to the break.
      {"a\r\r\nb\r", {"a\r", "b\r"}, {"\r\n", ""}},
      {"a\rb\n", {"a\rb"}, {"\n"}},
      {"\r\n\r\n", {"", ""}, {"\r\n", "\r\n"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<std::string> texts, eols;
    for (const Line& line : split_lines(c.text)) {
      texts.emplace_back(line.text);
      eols.emplace_back(line.eol);
    }
    EXPECT_EQ(texts, c.lines);
    EXPECT_EQ(eols, c.eols);
  }
}

TEST(SplitLines, TextAndBreaksRebuildTheFile) {
  const std::string text = "# T\r\n[ ] a\n\n\r\nend\r";
  std::string joined;
  // Mixes both kinds of break, an empty line and a last line ending in a lone "\r".
  for (const Line& line : split_lines(text)) joined.append(line.text).append(line.eol);
  EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace velto

/*
 * Checks which console.error calls forwarded_console_line turns into a line, and that the line
 * keeps the argument texts byte for byte.
 */
#include "host/page_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

TEST(ForwardedConsoleLine, PrintsTheTaggedCallsAsTheConsoleShowsThem) {
  struct Case {
    std::vector<std::string> parts;
    std::optional<std::string> line;
  };
  // An empty argument still gets its separator, so "a", "", "b" leaves two spaces between a and b.
  // The tag counts only at the very start of the first argument: after a leading space, or as the
  // second argument, it gives nullopt.
  const Case cases[] = {
      {{"[lumen-strip]", "cannot read /tmp/gone.txt: No such file or directory"},
       "[lumen-strip] cannot read /tmp/gone.txt: No such file or directory"},
      {{"[lumen-strip]", "Error: boom"}, "[lumen-strip] Error: boom"},
      {{"[lumen-strip] one text"}, "[lumen-strip] one text"},
      {{"[lumen-strip]"}, "[lumen-strip]"},
      {{"[lumen-strip]", "a", "", "b"}, "[lumen-strip] a  b"},
      // Kept as they are: no trimming, no escaping, lines inside stay lines.
      {{"[lumen-strip]", "  spaced\tand\nsplit  "}, "[lumen-strip]   spaced\tand\nsplit  "},
      {{"[lumen-strip]", "ünïcode ✓"}, "[lumen-strip] ünïcode ✓"},
      // Not the page's own failure lines.
      {{}, std::nullopt},
      {{"other", "[lumen-strip]"}, std::nullopt},
      {{" [lumen-strip]", "x"}, std::nullopt},
      {{"[lumen-strip", "x"}, std::nullopt},
      {{"Uncaught TypeError: x is undefined"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The angle brackets show in a failure message where each argument starts and ends.
    std::string shown;
    for (const std::string& part : c.parts) shown += "<" + part + ">";
    EXPECT_EQ(forwarded_console_line(c.parts), c.line) << shown;
  }
}

}  // namespace
}  // namespace velto

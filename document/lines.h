// The line model shared by the parser and the editing commands.
#pragma once

#include <string_view>
#include <vector>

namespace velto {

// One line of a task file and the break that ended it: "\n", "\r\n", or ""
// for a last line without a break. A "\r" directly before the "\n" belongs to
// the break; any other "\r" stays in the text.
struct Line {
  std::string_view text;
  std::string_view eol;
};

// Splits at each "\n". A final "\n" starts no further line; an empty text has
// no lines. The views point into `text`.
std::vector<Line> split_lines(std::string_view text);

}  // namespace velto

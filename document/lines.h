// The line model shared by the parser and the editing commands.
#pragma once

#include <cstring>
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

// Calls `visit(const Line&)` for each line in order, splitting as split_lines
// does, without building a list.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  size_t start = 0;
  while (start < text.size()) {
    const void* hit = std::memchr(text.data() + start, '\n', text.size() - start);
    if (!hit) {
      visit(Line{text.substr(start), {}});
      return;
    }
    const size_t nl = static_cast<const char*>(hit) - text.data();
    const size_t end = (nl > start && text[nl - 1] == '\r') ? nl - 1 : nl;
    visit(Line{text.substr(start, end - start), text.substr(end, nl + 1 - end)});
    start = nl + 1;
  }
}

// Splits at each "\n". A final "\n" starts no further line; an empty text has
// no lines. The views point into `text`.
std::vector<Line> split_lines(std::string_view text);

}  // namespace velto

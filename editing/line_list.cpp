/*
 * Turns a text into a vector of line views, edits that vector and joins it back into bytes. A
 * line's text is a view into the source or into a string that `added` owns, so new text is stored
 * there before a line points at it. Callers must pass indexes in range; breaks are settled only
 * when joining.
 */
#include "editing/line_list.h"

namespace velto {

LineList make_line_list(std::string_view text) {
  LineList list;
  list.lines = split_lines(text);
  if (!list.lines.empty()) {
    list.final_break = !list.lines.back().eol.empty();
    if (!list.lines.front().eol.empty()) list.new_break = list.lines.front().eol;
  }
  return list;
}

void replace_line(LineList& list, size_t index, std::string text) {
  list.lines[index].text = list.added.emplace_back(std::move(text));
}

void insert_line(LineList& list, size_t index, std::string text) {
  std::string_view view = list.added.emplace_back(std::move(text));
  list.lines.insert(list.lines.begin() + static_cast<std::ptrdiff_t>(index), Line{view, list.new_break});
}

void erase_line(LineList& list, size_t index) {
  list.lines.erase(list.lines.begin() + static_cast<std::ptrdiff_t>(index));
}

void move_line(LineList& list, size_t from, size_t to) {
  Line moved = list.lines[from];
  // `to` counts positions after this erase: moving 0 to 2 in a three-line list puts the line last.
  erase_line(list, from);
  list.lines.insert(list.lines.begin() + static_cast<std::ptrdiff_t>(to), moved);
}

std::string join_lines(const LineList& list) {
  if (list.lines.empty()) return list.final_break ? std::string(list.new_break) : std::string();
  size_t total = 0;
  for (const Line& line : list.lines) total += line.text.size() + 2;
  std::string out;
  out.reserve(total);
  const size_t last = list.lines.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    const Line& line = list.lines[i];
    out.append(line.text);
    // Appending N to "a\nb" puts the breakless b in the middle, so it takes `new_break` here and
    // the result is "a\nb\nN".
    out.append(line.eol.empty() ? list.new_break : line.eol);
  }
  // An empty last line needs its break to be a line at all: moving a blank
  // line to the end of a file without a final break must not drop it.
  const Line& tail = list.lines[last];
  out.append(tail.text);
  if (list.final_break || tail.text.empty()) out.append(tail.eol.empty() ? list.new_break : tail.eol);
  return out;
}

}  // namespace velto

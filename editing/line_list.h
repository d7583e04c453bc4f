// A task file's lines as the editing commands change them. Each line keeps
// the break it was read with, so the lines a command does not name go back
// to disk byte for byte, CRLF files and empty last lines included.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "document/lines.h"

namespace velto {

struct LineList {
  // Views into the text the list was made from, or into `added`.
  std::vector<Line> lines;
  // Whether that text ended with a line break; joining keeps it so.
  bool final_break = false;
  // The break new lines get: the file's first one, "\n" when it has none.
  std::string_view new_break = "\n";
  // Owns the texts of new and replaced lines (a deque keeps them in place).
  std::deque<std::string> added;

  LineList() = default;
  LineList(const LineList&) = delete;  // copies would point into the old `added`
  LineList& operator=(const LineList&) = delete;
  LineList(LineList&&) = default;
  LineList& operator=(LineList&&) = default;

  size_t size() const { return lines.size(); }
};

// The views point into `text`, which must outlive the list.
LineList make_line_list(std::string_view text);

// Gives line `index` a new text; it keeps its own break.
void replace_line(LineList& list, size_t index, std::string text);

// Puts a new line before `index` (`index` == size() appends).
void insert_line(LineList& list, size_t index, std::string text);

void erase_line(LineList& list, size_t index);

// Takes the line at `from` out and puts it back at index `to` of the shortened list.
void move_line(LineList& list, size_t from, size_t to);

// The file's new text. Every line but the last ends with its own break (or
// `new_break` when it had none: the old last line of a file without a final
// break); the last line ends with a break exactly when the file did, or when
// it is empty (else it would be no line). A file left without lines that had
// a final break keeps one break.
std::string join_lines(const LineList& list);

}  // namespace velto

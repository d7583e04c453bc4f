/*
 * Collects the lines that for_each_line visits, so both split alike.
 */
#include "document/lines.h"

namespace velto {

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  for_each_line(text, [&lines](const Line& line) { lines.push_back(line); });
  return lines;
}

}  // namespace velto

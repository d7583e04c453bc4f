#include "document/lines.h"

#include <cstring>

namespace velto {

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    const void* hit = std::memchr(text.data() + start, '\n', text.size() - start);
    if (!hit) {
      lines.push_back({text.substr(start), {}});
      break;
    }
    size_t nl = static_cast<const char*>(hit) - text.data();
    size_t end = (nl > start && text[nl - 1] == '\r') ? nl - 1 : nl;
    lines.push_back({text.substr(start, end - start), text.substr(end, nl + 1 - end)});
    start = nl + 1;
  }
  return lines;
}

}  // namespace velto

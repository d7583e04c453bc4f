#include "host/page_console.h"

namespace velto {

std::optional<std::string> forwarded_console_line(std::span<const std::string> parts) {
  if (parts.empty() || !parts.front().starts_with(kPageLogTag)) return std::nullopt;
  std::string line;
  for (const std::string& part : parts) {
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}

}  // namespace velto

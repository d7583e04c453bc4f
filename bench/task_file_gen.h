// A deterministic task file of any length for benchmarks: every line kind in
// realistic proportions, with sections of a few dozen lines under headings of
// every style.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velto::bench {

// The same `line_count` always gives the same text; lines end in "\n".
inline std::string make_task_file(size_t line_count) {
  static const char* const kWords[] = {"review", "the",   "quarterly", "report", "call",    "Alice",  "about",
                                       "budget", "fix",   "login",     "bug",    "write",   "tests",  "for",
                                       "parser", "plan",  "sprint",    "update", "docs",    "café",   "deploy",
                                       "v2",     "check", "invoices",  "and",    "receipts", "order", "büro"};
  constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state](uint64_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % bound;
  };
  auto words = [&](std::string& out) {
    const size_t n = 2 + next(8);
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) out += ' ';
      out += kWords[next(kWordCount)];
    }
  };

  std::string text;
  text.reserve(line_count * 36);
  size_t lines = 0;
  size_t section = 0;
  auto line = [&](const std::string& content) {
    if (lines < line_count) {
      text += content;
      text += '\n';
      ++lines;
    }
  };

  while (lines < line_count) {
    // A heading, cycling through every style the format knows.
    const std::string title = "Section " + std::to_string(section);
    const size_t style = section++ % 6;
    switch (style) {
      case 0: line("# " + title); break;
      case 1: line("## " + title); break;
      case 2: line("### " + title); break;
      case 3: line("h2: " + title); break;
      case 4: line(title); line("----"); break;  // underlined
      case 5: line(title); line(""); break;      // list heading: bullets follow
    }
    const size_t body = 10 + next(30);
    size_t step = 1;
    for (size_t i = 0; i < body && lines < line_count; ++i) {
      std::string content;
      if (style == 5 && i == 0) {
        content = "* ";  // keeps the list heading above a bullet
        words(content);
        line(content);
        continue;
      }
      switch (next(20)) {
        case 0: case 1: case 2: case 3: case 4: content = "[ ] "; break;
        case 5: case 6: content = "[x] "; break;
        case 7: case 8: content = "- [ ] "; break;
        case 9: content = "  - [X] "; break;
        case 10: case 11: content = "* "; break;
        case 12: content = std::to_string(step++) + ". "; break;
        case 13: content = "- "; break;
        case 14: line(""); continue;
        case 15: line(next(2) ? "====" : "    "); continue;
        default: break;  // a plain note
      }
      words(content);
      line(content);
    }
    line("");
  }
  return text;
}

}  // namespace velto::bench

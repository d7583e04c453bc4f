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
  static const char* const kWords[] = {"review", "the",   "quarterly", "report", "call",     "Alice", "about",
                                       "budget", "fix",   "login",     "bug",    "write",    "tests", "for",
                                       "parser", "plan",  "sprint",    "update", "docs",     "café",  "deploy",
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

  // Body lines, drawn with these weights. A null marker is a numbered step.
  struct BodyLine {
    const char* marker;
    bool with_words;
    int weight;
  };
  static const BodyLine kBody[] = {
      {"[ ] ", true, 5}, {"[x] ", true, 2},  {"- [ ] ", true, 2}, {"  - [X] ", true, 1},
      {"* ", true, 2},   {nullptr, true, 1}, {"- ", true, 1},     {"", true, 4},
      {"", false, 1},    {"====", false, 1}, {"    ", false, 1},
  };
  int total_weight = 0;
  for (const BodyLine& kind : kBody) total_weight += kind.weight;
  auto draw = [&]() -> const BodyLine& {
    int pick = static_cast<int>(next(total_weight));
    for (const BodyLine& kind : kBody) {
      if (pick < kind.weight) return kind;
      pick -= kind.weight;
    }
    return kBody[0];
  };

  // Section headings cycle through every style the format knows; the last
  // two are a note underlined with dashes and a note above star bullets.
  static const char* const kHeadingStyles[] = {"# ", "## ", "### ", "h2: ", "underlined", "list"};
  while (lines < line_count) {
    const std::string style = kHeadingStyles[section % 6];
    const std::string title = "Section " + std::to_string(section++);
    if (style == "underlined") {
      line(title);
      line("----");
    } else if (style == "list") {
      line(title);
      line("");
      std::string bullet = "* ";
      words(bullet);
      line(bullet);
    } else {
      line(style + title);
    }
    const size_t body = 10 + next(30);
    size_t step = 1;
    for (size_t i = 0; i < body && lines < line_count; ++i) {
      const BodyLine& kind = draw();
      std::string content = kind.marker ? kind.marker : std::to_string(step++) + ". ";
      if (kind.with_words) words(content);
      line(content);
    }
    line("");
  }
  return text;
}

}  // namespace velto::bench

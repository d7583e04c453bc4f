// gen_tasks LINES > file
//
// A task file as people keep them, for timing the whole app: a heading every
// 15 to 25 tasks (two levels), open and done tasks, bullets, numbered steps,
// notes, a blank line now and then, one line in twelve long enough to wrap
// several times, and text in several scripts. The same LINES always gives the
// same file; it starts with a heading and an open task, so a fresh start
// shows a task the bench can tick.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kWords[] = {"review",  "the",      "quarterly", "report", "call",   "Alice",  "about",
                              "budget",  "fix",      "login",     "bug",    "write",  "tests",  "for",
                              "parser",  "plan",     "sprint",    "update", "docs",   "café",   "deploy",
                              "v2",      "check",    "invoices",  "and",    "naïve",  "order",  "Büro",
                              "日本語",  "проверить", "📦",        "Zoë",    "façade", "señal",  "renew"};
constexpr uint64_t kWordCount = sizeof kWords / sizeof kWords[0];

uint64_t state = 0x2545F4914F6CDD1Du;
uint64_t next(uint64_t bound) {
  state = state * 6364136223846793005u + 1442695040888963407u;
  return (state >> 33) % bound;
}

std::string words(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += kWords[next(kWordCount)];
  }
  return out;
}

std::string sentence() { return words(next(12) == 0 ? 40 + next(30) : 3 + next(9)); }

}  // namespace

int main(int argc, char** argv) {
  const long total = argc > 1 ? std::atol(argv[1]) : 0;
  if (total <= 0) {
    std::fprintf(stderr, "usage: %s LINES\n", argv[0]);
    return 2;
  }
  long lines = 0;
  auto line = [&](const std::string& text) {
    if (lines++ < total) std::printf("%s\n", text.c_str());
  };
  long section = 0, step = 1;
  while (lines < total) {
    line((section % 4 == 0 ? "# " : "## ") + std::string("Section ") + std::to_string(section) + " " + words(2));
    const uint64_t tasks = 15 + next(11);
    for (uint64_t i = 0; i < tasks && lines < total; ++i) {
      const uint64_t kind = i == 0 ? 0 : next(20);
      if (kind < 9) line("[ ] " + sentence());
      else if (kind < 12) line("[x] " + sentence());
      else if (kind < 14) line("- [ ] " + sentence());
      else if (kind < 16) line("* " + sentence());
      else if (kind < 17) line(std::to_string(step++) + ". " + sentence());
      else if (kind < 19) line(sentence());  // a note
      else line("");
    }
    line("");
    ++section;
  }
  return 0;
}

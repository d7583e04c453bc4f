// The line classifier: what each line of a task file is, judged from its
// trimmed text alone, plus the two context passes that turn some notes into
// headings (a note underlined with dashes, a note standing above star bullets).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/lines.h"

namespace velto {

// The kind of a classified line and the data that kind carries. `text` is
// copied out of the trimmed line with the kind's marker removed; `completed`
// is used by the box kinds, `level` (1 to 6) by `Heading`.
struct LineKind {
  enum Tag : uint8_t {
    Blank,
    PrefixedHeading,    // "h1:", "H2:", "h3:" ...
    Rule,               // "====", or dashes that underline nothing
    DashRule,           // "----" before resolve_format_c decides what it is
    Checkbox,           // "[ ] ", "[x] ", "[X] "
    DashCheckbox,       // "- [ ] ", "- [x] ", "- [X] "
    Bullet,             // "* "
    Numbered,           // "12. " (the number stays in the text)
    Plain,              // a note, or "- " and a note
    Heading,            // "#" to "######"
    UnderlinedHeading,  // a note directly above "----"
    ListHeading,        // a note above star bullets
    Underline,          // the "----" under an underlined heading
  };

  Tag tag = Blank;
  bool completed = false;
  uint8_t level = 0;
  std::string text;

  bool operator==(const LineKind&) const = default;
};

// One classified line of a file.
struct RawEntry {
  LineKind kind;
  uint64_t line_number = 0;

  bool operator==(const RawEntry&) const = default;
};

// A classified line whose text is a view into the line it came from: what
// the parser works with, so that no text is copied before it is kept.
struct LineKindView {
  LineKind::Tag tag = LineKind::Blank;
  bool completed = false;
  uint8_t level = 0;
  std::string_view text;
};

// `line` without Unicode White_Space at either end. A byte-order mark is not
// white space, and bytes that are not valid UTF-8 are never trimmed.
std::string_view trim_white_space(std::string_view line);

// Classifies one line by its trimmed text. Trailing "\r" characters need no
// stripping first: they are white space and the trim removes them.
LineKind classify_line(std::string_view line);
LineKindView classify_line_view(std::string_view line);

// One record per line, in file order, the n-th carrying line number n.
std::vector<RawEntry> classify_all_lines(const std::vector<Line>& lines);
std::vector<RawEntry> classify_all_lines(const std::vector<std::string>& lines);
std::vector<RawEntry> classify_all_lines(const std::vector<std::string_view>& lines);

// A note directly above a "----" line becomes an `UnderlinedHeading` and the
// dashes its `Underline`; every other dash line becomes a `Rule`.
void resolve_format_c(std::vector<RawEntry>& entries);

// A `Plain` line whose next non-blank line is a `Bullet` becomes a
// `ListHeading`. Run after resolve_format_c.
void resolve_format_b(std::vector<RawEntry>& entries);

// resolve_format_c then resolve_format_b over one view per line of a file,
// the n-th being line n.
void resolve_context(std::vector<LineKindView>& kinds);

}  // namespace velto

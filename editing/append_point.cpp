/*
 * Computes the line below which an appended task goes: one overload classifies the whole text and
 * scans it for the section's heading, the other walks a parsed section's tasks backwards.
 */
#include "editing/append_point.h"

#include <optional>

#include "document/classifier.h"

namespace velto {

size_t append_point(std::string_view text, std::string_view section) {
  if (section.empty()) return 0;
  std::vector<RawEntry> entries = classify_all_lines(split_lines(text));
  resolve_format_c(entries);
  resolve_format_b(entries);

  bool found = false;
  std::optional<size_t> heading, last_item;
  for (const RawEntry& entry : entries) {
    switch (entry.kind.tag) {
      case LineKind::Heading:
      case LineKind::PrefixedHeading:
      case LineKind::UnderlinedHeading:
      case LineKind::ListHeading:
        if (entry.kind.text == section) {
          found = true;
          heading = entry.line_number;
          // Items under an earlier heading of the same text are dropped, so with none below this
          // one the answer is this heading.
          last_item.reset();
        } else if (found) {
          return last_item.value_or(*heading);
        }
        break;
      case LineKind::Checkbox:
      case LineKind::DashCheckbox:
      case LineKind::Bullet:
      case LineKind::Plain:
        if (found) last_item = entry.line_number;
        break;
      default:
        break;
    }
  }
  // The section ran to the end of the text, or no heading matched and both are empty.
  return last_item ? *last_item : heading.value_or(0);
}

size_t append_point(const Section& unnamed) {
  for (auto task = unnamed.tasks.rbegin(); task != unnamed.tasks.rend(); ++task) {
    if (task->display_mode != "numbered") return task->line_number;
  }
  return unnamed.heading_line;
}

}  // namespace velto

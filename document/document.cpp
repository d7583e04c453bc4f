#include "document/document.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "document/classifier.h"
#include "document/lines.h"

namespace velto {
namespace {

constexpr std::string_view kPathSeparator = " > ";

std::string join_path(const std::vector<std::string>& path) {
  std::string key;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) key += kPathSeparator;
    key += path[i];
  }
  return key;
}

// The part of a path key after its last " > ", or the whole key.
std::string last_component(std::string_view key) {
  size_t at = key.rfind(kPathSeparator);
  return std::string(at == std::string_view::npos ? key : key.substr(at + kPathSeparator.size()));
}

const char* display_mode_of(LineKind::Tag tag) {
  switch (tag) {
    case LineKind::Checkbox:
    case LineKind::DashCheckbox:
      return "action";
    case LineKind::Bullet:
      return "bullet";
    case LineKind::Numbered:
      return "numbered";
    case LineKind::Plain:
      return "plain";
    default:
      return nullptr;  // not a task line
  }
}

bool is_levelless_heading(LineKind::Tag tag) {
  return tag == LineKind::PrefixedHeading || tag == LineKind::UnderlinedHeading || tag == LineKind::ListHeading;
}

// Makes room for a heading of `level`: what stays above it is at most
// `level` - 1 texts.
void drop_to_depth(std::vector<std::string>& path, size_t level) {
  while (path.size() >= level && !path.empty()) path.pop_back();
}

void move_tasks(std::vector<TaskEntry>& entries, size_t begin, size_t end, std::vector<TaskItem>& tasks) {
  tasks.reserve(tasks.size() + (end - begin));
  for (size_t i = begin; i < end; ++i) {
    TaskEntry& entry = entries[i];
    tasks.push_back({std::move(entry.text), entry.is_complete, entry.line_number, std::move(entry.heading_path),
                     std::move(entry.display_mode)});
  }
}

// A section made of the entries [begin, end), all with the path `key`.
Section section_of_group(const std::string& key, std::vector<TaskEntry>& entries, size_t begin, size_t end) {
  Section section;
  section.name = last_component(key);
  const TaskEntry& first = entries[begin];
  section.heading_line = first.line_number > 0 ? first.line_number - 1 : 0;
  section.level = first.heading_path.size();
  move_tasks(entries, begin, end, section.tasks);
  return section;
}

// The document needs no `heading` per entry: without it, a long file costs
// one string less per task.
ParseResult parse_lines(std::string_view text, bool with_entry_headings) {
  // One view per line, texts pointing into `text`; the trailing "\r"s go
  // first. This does what classify_all_lines, resolve_format_c and
  // resolve_format_b do, without copying a text that is not kept.
  std::vector<LineKindView> kinds;
  kinds.reserve(std::count(text.begin(), text.end(), '\n') + 1);
  for_each_line(text, [&kinds](const Line& line) {
    std::string_view t = line.text;
    while (!t.empty() && t.back() == '\r') t.remove_suffix(1);
    kinds.push_back(classify_line_view(t));
  });
  resolve_context(kinds);

  ParseResult result;
  size_t task_count = 0;
  for (const LineKindView& kind : kinds) task_count += display_mode_of(kind.tag) != nullptr;
  result.entries.reserve(task_count);

  // The heading pass (path `headings_path`, giving the heading records) and
  // the task pass (path `tasks_path`, giving the entries) walk the lines
  // together; they differ in how a heading without level moves the path.
  std::vector<std::string> headings_path;
  std::vector<std::string> tasks_path;
  std::optional<std::string> current_heading;

  for (size_t line_number = 0; line_number < kinds.size(); ++line_number) {
    const LineKindView& kind = kinds[line_number];
    if (is_levelless_heading(kind.tag)) {
      headings_path.assign(1, std::string(kind.text));
      result.headings.push_back({headings_path.back(), 1, line_number});
      current_heading = kind.text;
    } else if (kind.tag == LineKind::Heading) {
      drop_to_depth(headings_path, kind.level);
      headings_path.emplace_back(kind.text);
      result.headings.push_back({join_path(headings_path), kind.level, line_number});
      drop_to_depth(tasks_path, kind.level);
      tasks_path.emplace_back(kind.text);
      current_heading = kind.text;
    } else if (const char* mode = display_mode_of(kind.tag)) {
      TaskEntry& entry = result.entries.emplace_back();
      entry.text = kind.text;
      if (with_entry_headings) entry.heading = current_heading;
      entry.is_complete = kind.completed;
      entry.line_number = line_number;
      if (!tasks_path.empty()) {
        entry.heading_path = tasks_path;
      } else if (current_heading) {
        entry.heading_path.push_back(*current_heading);
      }
      entry.display_mode = mode;
    }
  }
  return result;
}

}  // namespace

ParseResult parse_task_file(std::string_view text) { return parse_lines(text, true); }

TodoDocument parse_document(std::string_view text) { return parse_result_to_document(parse_lines(text, false)); }

TodoDocument parse_result_to_document(ParseResult&& result) {
  // Phase 1: consecutive entries with the same path key form a group, in file
  // order. Entries without a path join the group that follows them; when none
  // follows, they stay a group of their own under the empty key. A group is a
  // range of entries, so each task is moved once, into a section sized for it.
  struct Group {
    std::string key;
    size_t begin = 0;
    size_t end = 0;
  };
  std::vector<Group> groups;
  std::string current_key;
  size_t group_begin = 0;
  std::vector<TaskEntry>& entries = result.entries;

  for (size_t i = 0; i < entries.size(); ++i) {
    // After each entry the current key is that entry's key, so an entry with
    // the same path as the one before needs no key of its own.
    if (i == group_begin || entries[i].heading_path != entries[i - 1].heading_path) {
      std::string key = join_path(entries[i].heading_path);
      if (key != current_key) {
        if (!current_key.empty()) {
          groups.push_back({std::move(current_key), group_begin, i});
          group_begin = i;
        }
        current_key = std::move(key);
      }
    }
  }
  if (group_begin < entries.size()) groups.push_back({std::move(current_key), group_begin, entries.size()});

  // Phase 2: one section per heading, in file order. A group goes to the
  // section of the first heading with its key, after the tasks of earlier
  // groups with that key. A group whose key names no heading becomes a section
  // of its own, placed by its first task among the headings; a later group
  // with that key joins it. No task is ever dropped.
  std::vector<Section> by_heading(result.headings.size());
  std::unordered_map<std::string, size_t> heading_of_key;
  for (size_t i = 0; i < result.headings.size(); ++i) {
    const HeadingRecord& heading = result.headings[i];
    by_heading[i].name = last_component(heading.path_key);
    by_heading[i].heading_line = heading.line_number;
    by_heading[i].level = heading.level;
    heading_of_key.try_emplace(heading.path_key, i);
  }
  std::vector<Section> orphans;
  std::vector<uint64_t> orphan_first_line;
  std::unordered_map<std::string, size_t> orphan_of_key;
  for (Group& g : groups) {
    Section* section = nullptr;
    if (auto found = heading_of_key.find(g.key); found != heading_of_key.end()) {
      section = &by_heading[found->second];
    } else if (auto orphan = orphan_of_key.find(g.key); orphan != orphan_of_key.end()) {
      section = &orphans[orphan->second];
    } else {
      orphan_of_key.emplace(g.key, orphans.size());
      orphan_first_line.push_back(entries[g.begin].line_number);
      orphans.push_back(section_of_group(g.key, entries, g.begin, g.end));
      continue;
    }
    if (section->tasks.empty()) {
      *section = section_of_group(g.key, entries, g.begin, g.end);
    } else {
      move_tasks(entries, g.begin, g.end, section->tasks);
    }
  }

  TodoDocument doc;
  doc.sections.reserve(by_heading.size() + orphans.size());
  size_t next_orphan = 0;
  for (size_t i = 0; i < by_heading.size(); ++i) {
    while (next_orphan < orphans.size() && orphan_first_line[next_orphan] < result.headings[i].line_number)
      doc.sections.push_back(std::move(orphans[next_orphan++]));
    doc.sections.push_back(std::move(by_heading[i]));
  }
  while (next_orphan < orphans.size()) doc.sections.push_back(std::move(orphans[next_orphan++]));
  return doc;
}

TodoDocument parse_result_to_document(const ParseResult& result) {
  ParseResult copy = result;
  return parse_result_to_document(std::move(copy));
}

}  // namespace velto

// The parsed task file as the page sees it, and the one way from file text to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velto {

// One task line with its heading context, before grouping.
struct TaskEntry {
  std::string text;
  std::optional<std::string> heading;
  bool is_complete = false;
  uint64_t line_number = 0;
  std::vector<std::string> heading_path;
  std::string display_mode;  // "action", "bullet", "plain" or "numbered"
  bool operator==(const TaskEntry&) const = default;
};

// One heading of the file; `path_key` is its heading path joined with " > ".
struct HeadingRecord {
  std::string path_key;
  uint64_t level = 0;
  uint64_t line_number = 0;
  bool operator==(const HeadingRecord&) const = default;
};

// Task lines and headings, each in file order.
struct ParseResult {
  std::vector<TaskEntry> entries;
  std::vector<HeadingRecord> headings;
  bool operator==(const ParseResult&) const = default;
};

// One task as the page sees it.
struct TaskItem {
  std::string text;
  bool completed = false;
  uint64_t line_number = 0;
  std::vector<std::string> heading_path;
  std::string display_mode;
  bool operator==(const TaskItem&) const = default;
};

// A heading and the tasks grouped under it; tasks that stand under no
// heading have a section with an empty name and level 0. For a section with tasks,
// `heading_line` is the first task's line minus 1 (0 at line 0) and `level`
// the depth of the first task's heading path.
struct Section {
  std::string name;
  std::vector<TaskItem> tasks;
  uint64_t heading_line = 0;
  uint64_t level = 0;
  bool operator==(const Section&) const = default;
};

struct TodoDocument {
  std::string title;
  std::string description;
  std::vector<Section> sections;
  bool operator==(const TodoDocument&) const = default;
};

// Classifies every line and collects the task lines with their heading
// context, and the headings. Accepts any text and cannot fail.
ParseResult parse_task_file(std::string_view text);

// Groups the entries into sections: one per heading, in file order, plus one
// for each group of tasks that no heading claims (tasks in a file without
// headings among them), at its place in the file. Every entry lands in
// exactly one section. The rvalue form moves the texts instead of copying them.
TodoDocument parse_result_to_document(const ParseResult& result);
TodoDocument parse_result_to_document(ParseResult&& result);

// The same as parse_result_to_document(parse_task_file(text)), with less work.
TodoDocument parse_document(std::string_view text);

// Exact compact JSON: keys in declared order, no blanks.
std::string document_to_json(const TodoDocument& doc);

// Reads a JSON array of TaskEntry objects (the ".json" task-file form).
// The error text is the JSON reader's reason, without prefix.
Result<std::vector<TaskEntry>> task_entries_from_json(std::string_view json);

// The same form written out: compact, keys in declared order, a missing
// `heading` as null.
std::string task_entries_to_json(const std::vector<TaskEntry>& entries);

}  // namespace velto

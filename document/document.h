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
};

// One heading of the file; `path_key` is its heading path joined with " > ".
struct HeadingRecord {
  std::string path_key;
  uint64_t level = 0;
  uint64_t line_number = 0;
};

struct ParseResult {
  std::vector<TaskEntry> entries;
  std::vector<HeadingRecord> headings;
};

struct TaskItem {
  std::string text;
  bool completed = false;
  uint64_t line_number = 0;
  std::vector<std::string> heading_path;
  std::string display_mode;
};

struct Section {
  std::string name;
  std::vector<TaskItem> tasks;
  uint64_t heading_line = 0;
  uint64_t level = 0;
};

struct TodoDocument {
  std::string title;
  std::string description;
  std::vector<Section> sections;
};

ParseResult parse_task_file(std::string_view text);
TodoDocument parse_result_to_document(const ParseResult& result);

// Exact compact JSON: keys in declared order, no blanks.
std::string document_to_json(const TodoDocument& doc);

// Reads a JSON array of TaskEntry objects (the ".json" task-file form).
// The error text is the JSON reader's reason, without prefix.
Result<std::vector<TaskEntry>> task_entries_from_json(std::string_view json);

}  // namespace velto

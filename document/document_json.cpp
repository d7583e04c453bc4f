// The document's JSON form, written by hand because it is the reply of nearly
// every command, and the ".json" task-file form, read with nlohmann-json.
#include <nlohmann/json.hpp>

#include "document/document.h"
#include "document/json_text.h"

namespace velto {
namespace {

// The comma goes before each item but the first, so an empty vector gives [] and the items a and b
// give ["a","b"] with no trailing comma.
void append_string_array(std::string& out, const std::vector<std::string>& items) {
  out.push_back('[');
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_string(out, items[i]);
  }
  out.push_back(']');
}

// Key order is part of the output, which the tests compare as whole strings. The done flag is
// "completed" here but "is_complete" in the task-file form, so the two item writers can't be
// merged as they stand.
void append_task_item(std::string& out, const TaskItem& item) {
  out += "{\"text\":";
  append_json_string(out, item.text);
  out += ",\"completed\":";
  append_json_bool(out, item.completed);
  out += ",\"line_number\":";
  append_json_uint(out, item.line_number);
  out += ",\"heading_path\":";
  append_string_array(out, item.heading_path);
  out += ",\"display_mode\":";
  append_json_string(out, item.display_mode);
  out.push_back('}');
}

void append_section(std::string& out, const Section& section) {
  out += "{\"name\":";
  append_json_string(out, section.name);
  out += ",\"tasks\":[";
  for (size_t i = 0; i < section.tasks.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_task_item(out, section.tasks[i]);
  }
  out += "],\"heading_line\":";
  append_json_uint(out, section.heading_line);
  out += ",\"level\":";
  append_json_uint(out, section.level);
  out.push_back('}');
}

// A close upper guess of the text's size, so the string grows once.
size_t estimated_size(const TodoDocument& doc) {
  // 100 is an item's fixed text at its widest: 69 bytes of keys and braces, 4 quotes, 2 brackets,
  // "false" and a 20-digit line number. Each path part adds 3 for its quotes and comma. Escapes
  // aren't counted; a text full of them just makes the string grow again.
  size_t size = 64 + doc.title.size() + doc.description.size();
  for (const Section& section : doc.sections) {
    size += 64 + section.name.size();
    for (const TaskItem& item : section.tasks) {
      size += 100 + item.text.size() + item.display_mode.size();
      for (const std::string& part : item.heading_path) size += 3 + part.size();
    }
  }
  return size;
}

// Strips nlohmann's "[json.exception.parse_error.101] " tag from its message.
std::string reason_of(const nlohmann::json::exception& e) {
  // This view points into the exception's own message, so what is left after the tag is copied
  // into a string on return. A message without a tag comes back whole.
  std::string_view what = e.what();
  if (!what.empty() && what.front() == '[') {
    size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  return std::string(what);
}

// The index counts from 0: the second entry is reported as "task entry 1".
Error entry_error(size_t index, std::string_view problem) {
  return fail("task entry " + std::to_string(index) + ": " + std::string(problem));
}

// Fields are checked one after another and the first problem ends the work, so an entry with
// several faults reports just the earliest in this order. Unknown keys are never looked up and so
// are ignored.
Result<TaskEntry> task_entry_from_json(const nlohmann::json& value, size_t index) {
  if (!value.is_object()) return entry_error(index, "expected an object");
  // A null pointer means the key is absent; a JSON null comes back as a pointer to a null value.
  // The heading check needs that difference.
  auto field = [&](const char* key) -> const nlohmann::json* {
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
  };
  auto missing = [&](const char* key) { return entry_error(index, std::string("missing field \"") + key + "\""); };
  auto wrong = [&](const char* key, const char* expected) {
    return entry_error(index, std::string("field \"") + key + "\" must be " + expected);
  };

  TaskEntry entry;
  const nlohmann::json* text = field("text");
  if (!text) return missing("text");
  // The type test must come before get: get throws on a wrong type, and the caller's try block
  // covers only the parsing.
  if (!text->is_string()) return wrong("text", "a string");
  entry.text = text->get<std::string>();

  // The one optional field: an absent key and a null both leave the heading unset.
  if (const nlohmann::json* heading = field("heading"); heading && !heading->is_null()) {
    if (!heading->is_string()) return wrong("heading", "a string or null");
    entry.heading = heading->get<std::string>();
  }

  const nlohmann::json* complete = field("is_complete");
  if (!complete) return missing("is_complete");
  if (!complete->is_boolean()) return wrong("is_complete", "true or false");
  entry.is_complete = complete->get<bool>();

  const nlohmann::json* line = field("line_number");
  if (!line) return missing("line_number");
  // The parser stores non-negative integers as unsigned, so 18446744073709551615 is kept exactly.
  // One more than that becomes a floating-point number and is refused, as 1.5 is; -1 fails the
  // sign test below.
  if (line->is_number_unsigned()) {
    entry.line_number = line->get<uint64_t>();
  } else if (line->is_number_integer() && line->get<int64_t>() >= 0) {
    entry.line_number = static_cast<uint64_t>(line->get<int64_t>());
  } else {
    return wrong("line_number", "a non-negative integer");
  }

  const nlohmann::json* path = field("heading_path");
  if (!path) return missing("heading_path");
  if (!path->is_array()) return wrong("heading_path", "an array of strings");
  for (const nlohmann::json& part : *path) {
    if (!part.is_string()) return wrong("heading_path", "an array of strings");
    entry.heading_path.push_back(part.get<std::string>());
  }

  const nlohmann::json* mode = field("display_mode");
  if (!mode) return missing("display_mode");
  if (!mode->is_string()) return wrong("display_mode", "a string");
  entry.display_mode = mode->get<std::string>();
  return entry;
}

}  // namespace

std::string document_to_json(const TodoDocument& doc) {
  std::string out;
  out.reserve(estimated_size(doc));
  out += "{\"title\":";
  append_json_string(out, doc.title);
  out += ",\"description\":";
  append_json_string(out, doc.description);
  out += ",\"sections\":[";
  for (size_t i = 0; i < doc.sections.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_section(out, doc.sections[i]);
  }
  out += "]}";
  return out;
}

std::string task_entries_to_json(const std::vector<TaskEntry>& entries) {
  std::string out = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    const TaskEntry& entry = entries[i];
    if (i > 0) out.push_back(',');
    out += "{\"text\":";
    append_json_string(out, entry.text);
    out += ",\"heading\":";
    // An unset heading becomes null and a set but empty one becomes "", so the reader can tell
    // them apart.
    if (entry.heading) {
      append_json_string(out, *entry.heading);
    } else {
      out += "null";
    }
    out += ",\"is_complete\":";
    append_json_bool(out, entry.is_complete);
    out += ",\"line_number\":";
    append_json_uint(out, entry.line_number);
    out += ",\"heading_path\":";
    append_string_array(out, entry.heading_path);
    out += ",\"display_mode\":";
    append_json_string(out, entry.display_mode);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

// All or nothing: the first bad entry ends the read with its error, and the entries already read
// are dropped.
Result<std::vector<TaskEntry>> task_entries_from_json(std::string_view json) {
  nlohmann::json value;
  try {
    // Throws on malformed text, including an empty one, trailing characters and invalid UTF-8; the
    // catch turns that into an ordinary error result.
    value = nlohmann::json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::exception& e) {
    return fail(reason_of(e));
  }
  if (!value.is_array()) return fail("expected an array of task entries");

  std::vector<TaskEntry> entries;
  entries.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    Result<TaskEntry> entry = task_entry_from_json(value[i], i);
    if (!entry) return fail(entry.error());
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace velto

/*
 * Reads or creates a task file and returns it as a parsed document, or an error text naming the
 * step that failed. Plain task text is passed to remember_task_text before it is parsed; JSON
 * files take a separate path through task entries and are not recorded.
 */
#include "editing/reading.h"

#include <sys/stat.h>

#include "base/file_io.h"
#include "editing/task_file.h"

namespace velto {
namespace fs = std::filesystem;
namespace {

// The extension is the text after the last component's last dot; a name whose
// only dot is its first character (".json") has none.
bool names_json_file(std::string_view path) {
  // Cutting at the last slash first keeps a dot in a directory name from counting as the
  // extension.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // The comparison is exact: "a.b.json" matches, "a.JSON" does not.
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "json";
}

std::string quoted(std::string_view verb, const std::string& path, const std::string& reason) {
  return std::string(verb) + " '" + path + "': " + reason;
}

}  // namespace

TodoDocument placeholder_document() {
  return TodoDocument{"No tasks file", "Create a tasks.txt to start.", {}};
}

TodoDocument document_from_text(std::string_view text) { return parse_document(text); }

Result<TodoDocument> cmd_read_document(const fs::path& data_dir) {
  const fs::path path = default_task_file(data_dir);
  struct stat st {};
  // Any stat failure, not just a missing file, yields the placeholder; a file that exists but
  // can't be read is an error below.
  if (::stat(path.c_str(), &st) != 0) return placeholder_document();
  auto text = read_utf8_file(path);
  if (!text) return fail("read: " + text.error());
  remember_task_text(path, *text);
  return document_from_text(*text);
}

Result<TodoDocument> cmd_parse_tasks(const std::string& file_path) {
  auto text = read_utf8_file(file_path);
  if (!text) return fail(quoted("read", file_path, text.error()));
  if (!names_json_file(file_path)) {
    remember_task_text(file_path, *text);
    return document_from_text(*text);
  }

  auto entries = task_entries_from_json(*text);
  if (!entries) return fail("JSON parse error: " + entries.error());
  ParseResult result;
  result.entries = std::move(*entries);
  return parse_result_to_document(result);
}

Result<TodoDocument> cmd_create_file(const std::string& file_path) {
  // The starter text is recorded ahead of the write, so a failed write has to take the record back
  // before returning.
  remember_task_text(file_path, kStarterTemplate);
  if (Status s = write_file_atomically(file_path, kStarterTemplate); !s) {
    forget_task_text(file_path);
    return fail(quoted("write", file_path, s.error()));
  }
  // The document is built from what the disk now holds, and that text replaces the earlier record.
  auto text = read_utf8_file(file_path);
  if (!text) return fail(quoted("read", file_path, text.error()));
  remember_task_text(file_path, *text);
  return document_from_text(*text);
}

}  // namespace velto

// The commands that turn a task file into a document without changing it,
// and the one that creates a new task file from the starter template.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "document/document.h"

namespace velto {

// What a new task file holds: one heading of each of the first two levels,
// two open tasks, a bullet, a note and a numbered step.
inline constexpr std::string_view kStarterTemplate =
    "# My Tasks\n\n## Getting Started\n[ ] Replace me with your first task\n[ ] Add more tasks below\n\n"
    "* Use asterisks for bullet points\nJust write plain text for notes\n1. Use numbers for ordered steps\n";

// The reply of `cmd_read_document` when there is no default task file yet.
TodoDocument placeholder_document();

// The document of the text of a task file.
TodoDocument document_from_text(std::string_view text);

// The default task file's document, or the placeholder when it is missing.
Result<TodoDocument> cmd_read_document(const std::filesystem::path& data_dir);

// The document of the file at `file_path`; a ".json" file holds a list of task entries.
Result<TodoDocument> cmd_parse_tasks(const std::string& file_path);

// Writes the starter template to `file_path` (replacing what is there) and
// replies with its document.
Result<TodoDocument> cmd_create_file(const std::string& file_path);

}  // namespace velto

// The commands that change a task file line by line. Each reads the whole
// file, changes the lines it names, replaces the file atomically, reads it
// back and replies with the new document. Lines it does not name keep their
// bytes and their own line breaks. An empty `file_path` selects the default
// task file in `data_dir`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.h"
#include "document/document.h"

namespace velto {

// Ticks or unticks the box at the very start of the line; other lines are left alone.
Result<TodoDocument> cmd_toggle_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                     uint64_t line_number);

// Removes the line, whatever it holds.
Result<TodoDocument> cmd_delete_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                     uint64_t line_number);

// Replaces the line by `new_text`; unless `mode` is "full", the old line's
// marker (box, bullet, heading, number, note dash) stays in front of it.
Result<TodoDocument> cmd_edit_task_line(const std::filesystem::path& data_dir, const std::string& file_path,
                                        uint64_t line_number, const std::string& new_text,
                                        const std::string& mode);

// Inserts `text` (or "- [ ] " when it is blank) below `target_line`, or at the
// end when that is the last line or past it.
Result<TodoDocument> cmd_insert_task_after(const std::filesystem::path& data_dir, const std::string& file_path,
                                           uint64_t target_line, const std::string& text);

// Moves a line to just before the line now at `to_line` (the end when past it).
Result<TodoDocument> cmd_move_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                   uint64_t from_line, uint64_t to_line);

// Adds `text` below the last task line of section `current_section` of the
// file's document; a "#" line goes to the end of the file as a new heading.
Result<TodoDocument> cmd_append_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                     const std::string& text, uint64_t current_section);

}  // namespace velto

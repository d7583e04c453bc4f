// The commands that change a task file line by line. Each reads the whole
// file, changes the lines it names, replaces the file atomically, reads it
// back and replies with the new document. Lines it does not name keep their
// bytes and their own line breaks. An empty `file_path` selects the default
// task file in `data_dir`.
//
// `expected_text`, when given, is the text the caller last saw on the line it
// names (the moved line for a move), as the document shows it: without its
// box, bullet or heading marker. When the line on disk says something else,
// or is gone, the command writes nothing and fails with kFileChangedOnDisk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "document/document.h"

namespace velto {

inline constexpr std::string_view kFileChangedOnDisk = "the file changed on disk; reloaded";
using ExpectedText = std::optional<std::string>;

// Ticks or unticks the box at the very start of the line; other lines are left alone.
Result<TodoDocument> cmd_toggle_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                     uint64_t line_number,
                                     const ExpectedText& expected_text = std::nullopt);

// Removes the line, whatever it holds.
Result<TodoDocument> cmd_delete_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                     uint64_t line_number,
                                     const ExpectedText& expected_text = std::nullopt);

// Replaces the line by `new_text`; unless `mode` is "full", the old line's
// marker (box, bullet, heading, number, note dash) stays in front of it.
Result<TodoDocument> cmd_edit_task_line(const std::filesystem::path& data_dir, const std::string& file_path,
                                        uint64_t line_number, const std::string& new_text,
                                        const std::string& mode,
                                        const ExpectedText& expected_text = std::nullopt);

// Inserts `text` (or "- [ ] " when it is blank) below `target_line`, or at the
// end when that is the last line or past it.
Result<TodoDocument> cmd_insert_task_after(const std::filesystem::path& data_dir, const std::string& file_path,
                                           uint64_t target_line, const std::string& text,
                                           const ExpectedText& expected_text = std::nullopt);

// Moves a line to just before the line now at `to_line` (the end when past it).
Result<TodoDocument> cmd_move_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                   uint64_t from_line, uint64_t to_line,
                                   const ExpectedText& expected_text = std::nullopt);

// Adds `text` below the last task line of section `current_section` of the
// file's document; a "#" line goes to the end of the file as a new heading.
Result<TodoDocument> cmd_append_task(const std::filesystem::path& data_dir, const std::string& file_path,
                                     const std::string& text, uint64_t current_section);

}  // namespace velto

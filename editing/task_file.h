// The first steps every task-file command shares: choose the file, check it
// is there, read it as UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto {

// "tasks.txt" in the data directory: what an empty `filePath` selects.
std::filesystem::path default_task_file(const std::filesystem::path& data_dir);

// `file_path` as given, or the default task file when it is empty.
std::filesystem::path task_file_path(const std::filesystem::path& data_dir, const std::string& file_path);

// Reads the whole file as UTF-8 text. The error text is the reason alone
// (the system's, or that the bytes are not UTF-8), for the caller to prefix.
Result<std::string> read_utf8_file(const std::filesystem::path& path);

// Fails with "no tasks file" when the file's metadata cannot be read, and
// with `read_prefix` + the reason when it cannot be read or is not UTF-8.
Result<std::string> read_task_text(const std::filesystem::path& path, std::string_view read_prefix);

// What the page last had of each task file: the text a command wrote there,
// or read for the document it replied with (and the text the file watcher
// last reported). The watcher drops a change after which the file still
// holds that text: our own write, or a change the page has already read.
// Kept as a size and a hash per path; safe from any thread.
void remember_task_text(const std::filesystem::path& path, std::string_view text);
// After a failed write nothing is known of the file: every change is news.
void forget_task_text(const std::filesystem::path& path);
bool is_remembered_task_text(const std::filesystem::path& path, std::string_view text);

// A task file's text as the host keeps it between commands: its size and a
// hash, enough to tell that the file still says what a document was built from.
struct TextPrint {
  size_t size = 0;
  size_t hash = 0;
  bool operator==(const TextPrint&) const = default;
};
TextPrint text_print(std::string_view text);

// The text the last remember_task_text on this thread was given, with its
// path: what the document a command just built came from. Taken once.
struct RememberedText {
  std::filesystem::path path;
  TextPrint print;
};
std::optional<RememberedText> take_last_remembered_here();

}  // namespace velto

// Whole-file reads and crash-safe replacement of user files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto {

// Reads the whole file. The error text is the operating system's reason
// ("No such file or directory", "Is a directory", ...), without any prefix.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the file's content so that a crash, a full disk or a failed write
// never leaves it half-written: the bytes go to a temporary file in the same
// directory, which is flushed, fsync'ed and renamed over the target.
// - The target's permission bits are kept (a new file gets 0644 less umask).
// - A symbolic link stays a link: its final target is what gets replaced.
// - On failure the old content is untouched and no temporary file is left.
// The error text is the operating system's reason, without any prefix.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content);

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace velto

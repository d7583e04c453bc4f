// Whole-file reads and crash-safe replacement of user files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto {

// The reason given for a pipe, device or socket where a file was expected.
inline constexpr const char* kNotRegularFile = "not a regular file";

// Reads the whole file. Only a regular file is read: a pipe or device (which
// could block or never end) fails with kNotRegularFile, a directory with
// "Is a directory". The error text is the operating system's reason ("No
// such file or directory", ...), without any prefix.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the file's content so that a full disk or a failed write never
// leaves it half-written, and the file stays the user's:
// - Usually the bytes go to a temporary file ".name.velto-XXXXXX" in the same
//   directory, which is flushed, fsync'ed and renamed over the target, with
//   the target's permission bits, owner and group.
// - A file with more than one link, one whose owner or group a new file could
//   not carry, or a writable one in a folder we may not add to is written in
//   place (truncate and write), its old content put back if that fails.
// - A file the user may not write (for root: one with no write bit) fails
//   with "Permission denied"; a pipe or device, also behind a link, is never
//   replaced (kNotRegularFile).
// - A symbolic link stays a link: its final target is what gets written.
// - On failure the old content is untouched and no temporary file is left.
//   After a success, temporaries of this file that a killed writer left
//   behind are removed.
// The error text is the operating system's reason, without any prefix.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content);

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace velto

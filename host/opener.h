#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto {

// What the host opens for the page: web addresses (http, https), mail
// (mailto) and local files (an absolute path, "~/...", a file:// address, or
// a path relative to `base_dir`, the folder of the task file the link is
// in). Task files come from anywhere, and the desktop's opener hands any
// other scheme to whichever program registered it, so every other scheme is
// refused, naming it. The page keeps the same rule; this one holds even when
// the page is at fault. Gives the text to hand to the opener: an address as
// it came, or an absolute path.
Result<std::string> resolve_open_target(std::string_view text, const std::optional<std::filesystem::path>& base_dir,
                                        const std::filesystem::path& home);

// Hands a path or web address to the desktop's default application without
// waiting for it. The text is passed as one argument, never through a shell.
Status open_natively(const std::string& target);

// `open_file_natively`: `text` checked and resolved by the rule above, then
// opened. `relative_to` is the task file a link comes from ("" for the
// default task file in `data_dir`); without it a relative path is refused.
Status cmd_open_file_natively(std::string_view text, const std::optional<std::string>& relative_to,
                              const std::filesystem::path& data_dir);

}  // namespace velto

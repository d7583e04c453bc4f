#pragma once

#include <optional>
#include <string>

namespace velto {

// Starts the banner and runs until its window closes; the process's exit
// status. With `file` (an absolute path, already checked) the banner opens
// it; a banner already running is handed it instead.
int run_application(const std::optional<std::string>& file = std::nullopt);

}  // namespace velto

#pragma once

#include <optional>
#include <string>

namespace velto {

// Starts the banner and runs until its window closes; the process's exit
// status. `file`, an absolute path already checked, is the task file to show:
// it goes first in the recent files, which the page reopens at its start; a
// banner that runs already is handed it instead.
int run_application(const std::optional<std::string>& file = std::nullopt);

}  // namespace velto

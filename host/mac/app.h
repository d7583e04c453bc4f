#pragma once

namespace velto {

// Starts the banner and runs until its window closes; the process's exit status.
int run_application();

}  // namespace velto

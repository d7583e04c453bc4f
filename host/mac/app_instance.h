// One banner per user on macOS: a lock file in the data directory, held by
// the open descriptor until the process ends. The running banner's actions
// (next-task, show, hide, quit) reach it from `velto --next-task` as a
// distributed notification, which only processes of the same user session see.
#pragma once

#include <string_view>

#include "host/mac/sdk.h"
#include "host/shell.h"

namespace velto {

// True when this process is the first banner (and now holds the lock).
bool claim_banner_instance();

// Answers the running banner's actions: next-task, show and hide go to the
// page through `emit` (next-task is exactly the global shortcut's event),
// quit closes `panel`.
void serve_banner_actions(NSPanel* panel, EventSink emit);

// Sends `action` to the running banner. The exit status: 0 once it is
// posted, 1 (with a line on stderr) when no banner runs.
int send_banner_action(std::string_view action);

}  // namespace velto

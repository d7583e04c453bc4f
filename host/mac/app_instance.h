// One banner per user on macOS: a lock file in the data directory, held by
// the open descriptor until the process ends. The running banner's actions
// (next-task, show, hide, quit) reach it from `velto --next-task` as a
// distributed notification, which only processes of the same user session see.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/mac/sdk.h"
#include "host/shell.h"

namespace velto {

// True when this process is the first banner (and now holds the lock).
bool claim_banner_instance();

// A task file handed over by a second start, checked again on arrival.
using OpenFileSink = std::function<void(const std::string& path)>;

// Answers the running banner's actions: next-task, show and hide go to the
// page through `emit` (next-task is exactly the global shortcut's event),
// quit closes `panel`, and a handed-over file goes to `open_file`.
void serve_banner_actions(NSPanel* panel, EventSink emit, OpenFileSink open_file);

// Sends `action` to the running banner. The exit status: 0 once it is
// posted, 1 (with a line on stderr) when no banner runs.
int send_banner_action(std::string_view action);

// Hands the task file at `path` (absolute, checked) to the running banner;
// 0 once it is posted.
int send_banner_file(const std::string& path);

}  // namespace velto

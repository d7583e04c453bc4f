// One banner per user. On the session bus the application id
// com.orbwright.velto is the banner: a second start hands over to it (with
// its task file, through GApplication's `open`), and its actions (next-task,
// show, hide, quit) reach it from `velto --next-task` or `gapplication action
// com.orbwright.velto next-task`. Without a session bus a lock file in the
// data directory keeps the rule.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "host/shell.h"

namespace velto {

struct BannerInstance {
  bool first = false;              // false: another banner runs (and was asked to show itself)
  bool handed_over = false;        // not first, and the running banner took `file` over the bus
  GtkApplication* app = nullptr;  // on the bus only; lives as long as the process
};

// Claims the banner for this process. Needs GTK initialised. `file`, an
// absolute path already checked, goes to a banner that runs already.
BannerInstance claim_banner_instance(const std::optional<std::string>& file);

// Takes a task file that a second start handed over: an absolute path, checked.
using OpenFileSink = std::function<void(const std::string& path)>;

// Answers the running banner's actions and second starts: next-task, show and
// hide go to the page through `emit` (next-task is exactly the global
// shortcut's event), a second start shows the banner, quit closes `window`,
// and a file handed over goes to `open_file` once checked again here (any
// program on the session bus can send one).
void serve_banner_actions(const BannerInstance& instance, GtkWindow* window, EventSink emit, OpenFileSink open_file);

// Sends `action` to the running banner, from a process of its own; no display
// needed. The exit status: 0 once the banner has it, 1 (with a line on
// stderr) when no banner runs or there is no session bus.
int send_banner_action(std::string_view action);

}  // namespace velto

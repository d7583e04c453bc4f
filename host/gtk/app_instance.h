// One banner per user. On the session bus the application id
// com.orbwright.velto is the banner: a second start hands over to it, and its
// actions (next-task, show, hide, quit) reach it from `velto --next-task` or
// `gapplication action com.orbwright.velto next-task`. Without a session bus
// a lock file in the data directory keeps the rule.
#pragma once

#include <string_view>

#include <gtk/gtk.h>

#include "host/shell.h"

namespace velto {

struct BannerInstance {
  bool first = false;              // false: another banner runs (and was asked to show itself)
  GtkApplication* app = nullptr;  // on the bus only; lives as long as the process
};

// Claims the banner for this process. Needs GTK initialised.
BannerInstance claim_banner_instance();

// Answers the running banner's actions and second starts: next-task, show and
// hide go to the page through `emit` (next-task is exactly the global
// shortcut's event), a second start shows the banner, quit closes `window`.
void serve_banner_actions(const BannerInstance& instance, GtkWindow* window, EventSink emit);

// Sends `action` to the running banner, from a process of its own; no display
// needed. The exit status: 0 once the banner has it, 1 (with a line on
// stderr) when no banner runs or there is no session bus.
int send_banner_action(std::string_view action);

}  // namespace velto

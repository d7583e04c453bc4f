// The displays as the page and the window commands see them: physical pixels.
#pragma once

#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "base/result.h"
#include "host/shell.h"

namespace velto {

// Every display, in GDK's order (the order of the page's display buttons and
// of the `monitor_index` setting). "monitors: " when there is no display.
Result<std::vector<MonitorInfo>> list_monitors(GtkWindow* window);

// The display that holds most of the window; nothing before it is realized.
std::optional<MonitorInfo> current_monitor(GtkWindow* window);

// Physical pixels per logical pixel for the window (GDK_SCALE on X11).
double window_scale(GtkWindow* window);

}  // namespace velto

// The displays as the page and the window commands see them: physical
// pixels from the top-left of the primary display (screen_coords.h).
#pragma once

#include <optional>
#include <vector>

#include "base/result.h"
#include "host/mac/sdk.h"
#include "host/screen_coords.h"
#include "host/shell.h"

namespace velto {

// Every display, in NSScreen's order (the primary one first): the order of
// the page's display buttons and of the `monitor_index` setting.
// "monitors: " when there is none.
Result<std::vector<MonitorInfo>> list_monitors();

// The display that holds most of the window, if it is on one.
std::optional<MonitorInfo> current_monitor(NSWindow* window);

// The primary display's height in points: where AppKit's y axis starts.
double primary_height();

// Physical pixels per point for the window (its screen's backing scale).
double window_scale(NSWindow* window);

// The window's frame in physical pixels, and the frame for a physical rect.
PhysicalRect window_physical_frame(NSWindow* window);
void set_window_physical_frame(NSWindow* window, const PhysicalRect& rect);

}  // namespace velto

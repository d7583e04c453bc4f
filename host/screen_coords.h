// AppKit places screens and windows in points, from the bottom-left corner
// of the primary display (the one with the menu bar), y growing upwards. The
// page and the window commands speak physical pixels from the top-left, as
// on Linux. These conversions are the only place the two meet.
#pragma once

#include <cstdint>
#include <span>

#include "host/shell.h"

namespace velto {

// A rectangle in AppKit's global coordinates (points, bottom-left origin).
struct PointRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// A rectangle in the desktop's physical pixels (top-left origin).
struct PhysicalRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// `frame` (a screen's or a window's) in physical pixels at `scale`, given the
// primary display's height in points. Each display scales its own origin,
// as GDK does on Linux, so a display's physical rectangle starts where its
// logical one does, times its scale.
PhysicalRect physical_from_appkit(const PointRect& frame, double scale, double primary_height);

// The inverse: the AppKit frame of a window at physical `rect` on a display
// of `scale`.
PointRect appkit_from_physical(const PhysicalRect& rect, double scale, double primary_height);

// One NSScreen as the page sees it.
MonitorInfo monitor_from_appkit(const char* name, const PointRect& frame, double scale, double primary_height);

// The display a physical point belongs to: the one that contains it, else the
// nearest one (a point in the gap between displays of different scales, or
// off every screen). Null only for an empty list.
const MonitorInfo* monitor_for_point(std::span<const MonitorInfo> monitors, int32_t x, int32_t y);

}  // namespace velto

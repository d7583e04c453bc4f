/*
 * Converts rectangles between AppKit points and physical pixels by flipping y against the primary
 * display's height and scaling. Monitors are built through the same conversion, and
 * monitor_for_point then searches them by distance.
 */
#include "host/screen_coords.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace velto {
namespace {

// Zero, negative and non-finite scales count as 1, so the divisions by the scale stay defined.
double usable_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

int32_t round32(double v) {
  if (!std::isfinite(v)) return 0;
  // Clamped before the cast, because converting a double outside int32_t's range is undefined.
  return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), double(std::numeric_limits<int32_t>::min()),
                                         double(std::numeric_limits<int32_t>::max())));
}

// Squared distance from a point to a rectangle (0 inside it).
double distance2(const MonitorInfo& m, int32_t x, int32_t y) {
  const double left = m.x, top = m.y, right = left + m.width, bottom = top + m.height;
  // The right and bottom edges are exclusive, so a point at x == right is already 1 away.
  const double dx = x < left ? left - x : (x >= right ? x - right + 1 : 0);
  const double dy = y < top ? top - y : (y >= bottom ? y - bottom + 1 : 0);
  return dx * dx + dy * dy;
}

}  // namespace

PhysicalRect physical_from_appkit(const PointRect& frame, double scale, double primary_height) {
  const double s = usable_scale(scale);
  // AppKit's y is the bottom edge, so the top is y + height: a 1080-point display at y 0 beside a
  // 900-point primary starts at 900 - 1080 = -180.
  const double top = primary_height - (frame.y + frame.height);
  return {round32(frame.x * s), round32(top * s), round32(frame.width * s), round32(frame.height * s)};
}

PointRect appkit_from_physical(const PhysicalRect& rect, double scale, double primary_height) {
  const double s = usable_scale(scale);
  const double height = rect.height / s;
  return {rect.x / s, primary_height - rect.y / s - height, rect.width / s, height};
}

MonitorInfo monitor_from_appkit(const char* name, const PointRect& frame, double scale, double primary_height) {
  const PhysicalRect r = physical_from_appkit(frame, scale, primary_height);
  MonitorInfo info;
  info.name = name && *name ? name : "Unknown";
  // A negative size becomes 0 here; the unsigned cast would turn it into a huge one.
  info.width = static_cast<uint32_t>(std::max(r.width, 0));
  info.height = static_cast<uint32_t>(std::max(r.height, 0));
  info.x = r.x;
  info.y = r.y;
  info.scale_factor = usable_scale(scale);
  return info;
}

const MonitorInfo* monitor_for_point(std::span<const MonitorInfo> monitors, int32_t x, int32_t y) {
  const MonitorInfo* best = nullptr;
  double best_distance = 0;
  for (const MonitorInfo& m : monitors) {
    const double d = distance2(m, x, y);
    // Strictly less, so on a tie, or where displays overlap, the first in the list wins.
    if (!best || d < best_distance) best = &m, best_distance = d;
  }
  return best;
}

}  // namespace velto

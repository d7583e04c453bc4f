/*
 * Computes window positions and sizes in wider types and narrows them last, so extreme values stop
 * at the 32-bit limits instead of wrapping.
 */
#include "host/window_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {
namespace {

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t round32(double v) {
  if (!std::isfinite(v)) return 0;
  // The inner clamp keeps the cast to int64_t defined. Adding 0.5 before floor turns 7.5 into 8
  // and -1.5 into -1.
  return clamp32(static_cast<int64_t>(std::floor(std::clamp(v, -9e15, 9e15) + 0.5)));
}

double usable_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

}  // namespace

int32_t centred_left_edge(const MonitorInfo& display, int32_t window_width) {
  // Widened so that a window wider than the display gives a negative number: 1000 - 1201 = -201,
  // halved to -100.
  const int64_t free_width = static_cast<int64_t>(display.width) - window_width;
  return clamp32(display.x + free_width / 2);  // C++ division truncates towards zero
}

int32_t physical_to_logical(int32_t physical, double scale) {
  const int32_t logical = round32(physical / usable_scale(scale));
  // 1 / 3.0 rounds to 0 and is raised to 1; zero and negative positions stay as they are.
  return physical > 0 ? std::max(logical, 1) : logical;
}

int32_t logical_to_physical(int32_t logical, double scale) {
  return round32(logical * usable_scale(scale));
}

}  // namespace velto

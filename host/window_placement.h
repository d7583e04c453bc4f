// Pixel arithmetic of the banner window, kept apart from any window system.
#pragma once

#include <cstdint>

#include "host/shell.h"

namespace velto {

// Left edge that centres a window `window_width` wide on `display` (physical
// pixels): the display's left edge plus half the free width, the half
// truncated towards zero, so a window wider than the display overhangs both
// sides equally. Clamped to the 32-bit range instead of overflowing.
int32_t centred_left_edge(const MonitorInfo& display, int32_t window_width);

// Physical <-> logical pixels for a display scale. To logical rounds to the
// nearest (a half goes up) and never gives less than 1 for a positive size.
int32_t physical_to_logical(int32_t physical, double scale);
int32_t logical_to_physical(int32_t logical, double scale);

}  // namespace velto

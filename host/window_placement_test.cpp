/*
 * Checks centring and pixel conversion with plain numbers, concentrating on halves, negative
 * positions, overflow and an unusable scale.
 */
#include "host/window_placement.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto {
namespace {

struct CentreCase {
  const char* what;
  int32_t display_x;
  uint32_t display_width;
  int32_t window_width;
  int32_t expected;
};

// The odd widths tell truncation from rounding down: for -1000, 1000 and 1003 the free width is
// -3, its half truncates to -1 and the edge is -1001, where rounding down would give -1002. The
// last row adds 2,000,000,000 to the largest int32_t and must stay at that limit.
TEST(CentredLeftEdge, Table) {
  const CentreCase cases[] = {
      {"even free width", 0, 1920, 800, 560},
      {"odd free width truncates", 0, 2561, 1000, 780},
      {"display right of the main one", 1920, 2560, 1000, 1920 + 780},
      {"display left of the main one", -1280, 1280, 640, -960},
      {"window fills the display", 100, 800, 800, 100},
      {"wider window overhangs by half the excess", 0, 1000, 1201, -100},  // -100.5 -> -100
      {"wider window on a negative display", -1000, 1000, 1003, -1001},   // -1001.5 -> -1001
      {"overflow clamps", std::numeric_limits<int32_t>::max(), 4000000000u, 0,
       std::numeric_limits<int32_t>::max()},
  };
  for (const auto& c : cases) {
    // Only the position and width vary, since centring uses nothing else of the display.
    MonitorInfo display{"d", c.display_width, 1080, c.display_x, 0, 1.0};
    EXPECT_EQ(centred_left_edge(display, c.window_width), c.expected) << c.what;
  }
}

TEST(PixelConversion, RoundsAndKeepsPositiveSizesVisible) {
  EXPECT_EQ(logical_to_physical(120, 1.0), 120);
  EXPECT_EQ(logical_to_physical(120, 2.0), 240);
  EXPECT_EQ(logical_to_physical(6, 1.25), 8);  // 7.5 rounds up
  EXPECT_EQ(physical_to_logical(240, 2.0), 120);
  EXPECT_EQ(physical_to_logical(3, 2.0), 2);   // 1.5 rounds up
  EXPECT_EQ(physical_to_logical(1, 3.0), 1);   // never collapses to 0
  EXPECT_EQ(physical_to_logical(-3, 2.0), -1); // positions may be negative: -1.5 -> -1
  // Dividing by 0.0 would give infinity, which rounds to 0 and would then be raised to 1.
  EXPECT_EQ(physical_to_logical(100, 0.0), 100);  // a broken scale counts as 1
}

}  // namespace
}  // namespace velto

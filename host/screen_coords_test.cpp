/*
 * Checks the conversions between AppKit points and physical pixels in both directions, then the
 * monitors built from them. The expected numbers follow from a primary display 900 points high,
 * against which y is flipped. The round trip ties the two directions together, and the last test
 * looks up points among monitors made by monitor_from_appkit.
 */
#include "host/screen_coords.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

// A 1440x900 point primary display at scale 2, the usual laptop.
constexpr double kPrimaryHeight = 900;

// `what` names the case in a failure message.
struct ScreenCase {
  const char* what;
  PointRect frame;
  double scale;
  PhysicalRect expected;
};

TEST(PhysicalFromAppKit, FlipsAndScalesEachDisplay) {
  // In the half-point row, x is 0.25 * 2 = 0.5 and rounds to 1, the width 20.5 rounds to 21 and
  // the height 0.5 to 1. Its top is 900 - (899.75 + 0.25) = 0.
  const ScreenCase cases[] = {
      {"the primary display", {0, 0, 1440, 900}, 2, {0, 0, 2880, 1800}},
      {"a display to the left, bottoms aligned", {-1920, 0, 1920, 1080}, 1, {-1920, -180, 1920, 1080}},
      {"a display above the primary", {0, 900, 1920, 1080}, 1, {0, -1080, 1920, 1080}},
      {"a display below the primary", {200, -1080, 1920, 1080}, 1, {200, 900, 1920, 1080}},
      {"a window at the primary's top edge", {520, 815, 400, 85}, 2, {1040, 0, 800, 170}},
      {"half points round half up", {0.25, 899.75, 10.25, 0.25}, 2, {1, 0, 21, 1}},
      {"a bad scale counts as 1", {10, 0, 100, 900}, 0, {10, 0, 100, 900}},
  };
  for (const auto& c : cases) {
    const PhysicalRect r = physical_from_appkit(c.frame, c.scale, kPrimaryHeight);
    EXPECT_EQ(r.x, c.expected.x) << c.what;
    EXPECT_EQ(r.y, c.expected.y) << c.what;
    EXPECT_EQ(r.width, c.expected.width) << c.what;
    EXPECT_EQ(r.height, c.expected.height) << c.what;
  }
}

TEST(AppKitFromPhysical, PutsTheTopEdgeWhereThePageAsked) {
  // The page puts a 240 px high banner at the top of the primary display:
  // AppKit's origin is its bottom-left corner, 120 points below the top.
  const PointRect top = appkit_from_physical({1040, 0, 800, 240}, 2, kPrimaryHeight);
  EXPECT_DOUBLE_EQ(top.x, 520);
  // 240 px at scale 2 are 120 points, so the bottom edge is at 900 - 0 - 120 = 780.
  EXPECT_DOUBLE_EQ(top.y, 780);
  EXPECT_DOUBLE_EQ(top.width, 400);
  EXPECT_DOUBLE_EQ(top.height, 120);
  // On a display above the primary one, the top edge is at a negative y.
  const PointRect above = appkit_from_physical({0, -1080, 600, 120}, 1, kPrimaryHeight);
  EXPECT_DOUBLE_EQ(above.y, 900 + 1080 - 120);
}

TEST(AppKitFromPhysical, RoundTrips) {
  const PhysicalRect rects[] = {{0, 0, 800, 170}, {-1920, -180, 672, 240}, {2881, 5, 1, 1}, {100, 900, 333, 12}};
  // At scale 3 some values, such as 2881 / 3, have no exact double, and the rounding on the way
  // back has to restore the integer.
  for (double scale : {1.0, 2.0, 3.0}) {
    for (const PhysicalRect& r : rects) {
      const PhysicalRect back = physical_from_appkit(appkit_from_physical(r, scale, kPrimaryHeight), scale, kPrimaryHeight);
      EXPECT_EQ(back.x, r.x) << scale;
      EXPECT_EQ(back.y, r.y) << scale;
      EXPECT_EQ(back.width, r.width) << scale;
      EXPECT_EQ(back.height, r.height) << scale;
    }
  }
}

TEST(MonitorFromAppKit, KeysAndName) {
  const MonitorInfo left = monitor_from_appkit("DELL U2720Q", {-1920, 0, 1920, 1080}, 1, kPrimaryHeight);
  EXPECT_EQ(left.name, "DELL U2720Q");
  EXPECT_EQ(left.x, -1920);  // left of the main display: negative x
  // The display is 180 points taller than the primary and their bottoms are aligned, so its top
  // lies above the primary's: 900 - 1080 = -180.
  EXPECT_EQ(left.y, -180);
  EXPECT_EQ(left.width, 1920u);
  EXPECT_EQ(left.height, 1080u);
  EXPECT_DOUBLE_EQ(left.scale_factor, 1);
  // A null name and an empty one both get the placeholder.
  EXPECT_EQ(monitor_from_appkit(nullptr, {0, 0, 1, 1}, 2, 1).name, "Unknown");
  EXPECT_EQ(monitor_from_appkit("", {0, 0, 1, 1}, 2, 1).name, "Unknown");
}

TEST(MonitorForPoint, ContainingElseNearest) {
  // Each display scales its own origin, so the two physical rectangles overlap from x 1440 to 2879
  // and y 0 to 899. None of the points below lies in that overlap, where the order of the list
  // would decide.
  const std::vector<MonitorInfo> monitors = {
      monitor_from_appkit("built-in", {0, 0, 1440, 900}, 2, kPrimaryHeight),       // 0..2880 physical
      monitor_from_appkit("right", {1440, 0, 1920, 1080}, 1, kPrimaryHeight),      // 1440..3360, y -180..900
  };
  struct Case {
    const char* what;
    int32_t x, y;
    const char* expected;
  } cases[] = {
      {"inside the primary", 10, 10, "built-in"},
      {"the last pixel of the primary", 2879, 1799, "built-in"},
      {"above the primary, over the right display", 3000, -100, "right"},
      {"far off to the left", -5000, 0, "built-in"},
      {"far below the right display", 4000, 5000, "built-in"},
  };
  for (const auto& c : cases) {
    // For (4000, 5000) the built-in display is 1121 across and 3201 down, the right one 641 across
    // and 4101 down. The squared sums are about 11.5 and 17.2 million, so the built-in display is
    // nearer although the right one is closer in x.
    const MonitorInfo* m = monitor_for_point(monitors, c.x, c.y);
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(m->name, c.expected) << c.what;
  }
  EXPECT_EQ(monitor_for_point({}, 0, 0), nullptr);
}

}  // namespace
}  // namespace velto

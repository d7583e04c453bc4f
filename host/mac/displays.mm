#include "host/mac/displays.h"

#include <string>

namespace velto {
namespace {

PointRect point_rect(NSRect r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }

MonitorInfo monitor_info(NSScreen* screen) {
  std::string name;
  if (@available(macOS 10.15, *)) name = screen.localizedName.UTF8String ?: "";
  return monitor_from_appkit(name.c_str(), point_rect(screen.frame), screen.backingScaleFactor, primary_height());
}

}  // namespace

double primary_height() {
  NSArray<NSScreen*>* screens = NSScreen.screens;
  return screens.count > 0 ? screens[0].frame.size.height : 0;
}

Result<std::vector<MonitorInfo>> list_monitors() {
  NSArray<NSScreen*>* screens = NSScreen.screens;
  if (screens.count == 0) return fail("monitors: no display found");
  std::vector<MonitorInfo> monitors;
  monitors.reserve(screens.count);
  for (NSScreen* screen in screens) monitors.push_back(monitor_info(screen));
  return monitors;
}

std::optional<MonitorInfo> current_monitor(NSWindow* window) {
  NSScreen* screen = window.screen;
  if (!screen) return std::nullopt;
  return monitor_info(screen);
}

double window_scale(NSWindow* window) {
  NSScreen* screen = window.screen ?: NSScreen.mainScreen;
  return screen ? screen.backingScaleFactor : 1.0;
}

PhysicalRect window_physical_frame(NSWindow* window) {
  return physical_from_appkit(point_rect(window.frame), window_scale(window), primary_height());
}

// The scale is that of the display the new top-left corner lands on, so a
// move to a display of another scale keeps the page's sizes.
void set_window_physical_frame(NSWindow* window, const PhysicalRect& rect) {
  double scale = window_scale(window);
  if (Result<std::vector<MonitorInfo>> monitors = list_monitors())
    if (const MonitorInfo* target = monitor_for_point(*monitors, rect.x, rect.y)) scale = target->scale_factor;
  const PointRect frame = appkit_from_physical(rect, scale, primary_height());
  [window setFrame:NSMakeRect(frame.x, frame.y, frame.width, frame.height) display:YES];
}

}  // namespace velto

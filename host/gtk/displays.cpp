/*
 * Turns GDK's monitors into MonitorInfo values in physical pixels. The full list and the window's
 * own display go through one conversion, so their names, sizes and positions agree. Nothing is
 * cached: each call asks GDK afresh.
 */
#include "host/gtk/displays.h"

#include "host/gtk/layer_surface.h"
#include "host/window_placement.h"

namespace velto {
namespace {

// The origin is scaled by this monitor's own factor, like the size: 1920x1080 at x 1920 with scale
// 2 becomes 3840x2160 at x 3840.
MonitorInfo monitor_info(GdkMonitor* monitor) {
  GdkRectangle area;  // logical pixels
  gdk_monitor_get_geometry(monitor, &area);
  const double scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  MonitorInfo info;
  info.name = model && *model ? model : "Unknown";
  info.width = static_cast<uint32_t>(logical_to_physical(area.width, scale));
  info.height = static_cast<uint32_t>(logical_to_physical(area.height, scale));
  info.x = logical_to_physical(area.x, scale);
  info.y = logical_to_physical(area.y, scale);
  info.scale_factor = scale;
  return info;
}

}  // namespace

Result<std::vector<MonitorInfo>> list_monitors(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  if (count <= 0) return fail("monitors: no display found");
  std::vector<MonitorInfo> monitors;
  monitors.reserve(static_cast<size_t>(count));
  // A null monitor is skipped, so the list can be shorter than count.
  for (int i = 0; i < count; ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(monitor_info(monitor));
  return monitors;
}

std::optional<MonitorInfo> current_monitor(GtkWindow* window) {
  // A layer surface goes by the display chosen for it first, which needs no GdkWindow.
  if (is_layer_surface(window)) {
    GdkMonitor* monitor = layer_surface_monitor(window);
    return monitor ? std::optional(monitor_info(monitor)) : std::nullopt;
  }
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (!native) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window)), native);
  if (!monitor) return std::nullopt;
  return monitor_info(monitor);
}

double window_scale(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

}  // namespace velto

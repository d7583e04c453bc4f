#include "host/gtk/gtk_shell.h"

#include "host/gtk/displays.h"
#include "host/gtk/layer_surface.h"
#include "host/window_placement.h"

namespace velto {

// The window is undecorated, so its outer size is its own size. GDK speaks
// logical pixels; the page and the commands speak physical ones.
PhysicalSize window_outer_size(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  const double scale = window_scale(window);
  return {logical_to_physical(width, scale), logical_to_physical(height, scale)};
}

PhysicalPoint window_outer_position(GtkWindow* window) {
  int x = 0, y = 0;
  if (is_layer_surface(window)) {
    const GdkPoint corner = layer_surface_position(window);
    x = corner.x, y = corner.y;
  } else {
    gtk_window_get_position(window, &x, &y);
  }
  const double scale = window_scale(window);
  return {logical_to_physical(x, scale), logical_to_physical(y, scale)};
}

void set_window_size(GtkWindow* window, int32_t width, int32_t height) {
  const double scale = window_scale(window);
  const int w = physical_to_logical(width, scale);
  const int h = physical_to_logical(height, scale);
  // Not resizable by the user, but the page sizes it: the size request is what
  // GTK holds a non-resizable window to, so move both together.
  gtk_widget_set_size_request(GTK_WIDGET(window), w, h);
  gtk_window_resize(window, w, h);
}

void set_window_position(GtkWindow* window, int32_t x, int32_t y) {
  const double scale = window_scale(window);
  const int logical_x = physical_to_logical(x, scale), logical_y = physical_to_logical(y, scale);
  // A layer surface cannot be moved; it is anchored with margins instead.
  if (is_layer_surface(window))
    place_layer_surface(window, logical_x, logical_y);
  else
    gtk_window_move(window, logical_x, logical_y);
}

void set_window_input_region(GtkWindow* window, const std::vector<GdkRectangle>& rects) {
  // The X11 input shape, or the Wayland surface's input region (layer-shell
  // too): clicks elsewhere go to whatever is below.
  if (rects.empty()) return gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nullptr);
  cairo_region_t* region = cairo_region_create();
  for (const GdkRectangle& rect : rects) cairo_region_union_rectangle(region, &rect);
  gtk_widget_input_shape_combine_region(GTK_WIDGET(window), region);
  cairo_region_destroy(region);
}

// GTK's show, hide and present cannot fail; the error prefixes of the
// commands have nothing to carry here.
Status GtkShell::show_banner() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
  return {};
}

Status GtkShell::hide_banner() {
  gtk_widget_hide(GTK_WIDGET(window_));
  return {};
}

Result<std::vector<MonitorInfo>> GtkShell::get_monitors() { return list_monitors(window_); }

Status GtkShell::move_to_monitor(uint64_t monitor_index) {
  auto monitors = list_monitors(window_);
  if (!monitors) return fail(monitors.error());
  if (monitor_index >= monitors->size()) return fail("bad monitor index");
  const MonitorInfo& display = (*monitors)[monitor_index];
  const PhysicalSize size = window_outer_size(window_);
  set_window_position(window_, centred_left_edge(display, size.width), display.y);
  return {};
}

Status GtkShell::unregister_all_shortcuts() { return shortcut_.unregister_all(); }

Result<bool> GtkShell::register_next_task_shortcut(const std::string& accelerator) {
  return shortcut_.register_next_task(accelerator);
}

}  // namespace velto

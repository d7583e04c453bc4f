#include "host/gtk/layer_surface.h"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>

namespace velto {

// Keys reach the banner after a click (on-demand focus) from version 4 of the
// protocol on. Before it the choice is none or exclusive, and exclusive would
// take every key from the other programs while the banner is up; asking
// version 3 for on-demand only makes GTK warn and fall back to none.
GtkLayerShellKeyboardMode layer_keyboard_mode(unsigned protocol_version) {
  return protocol_version >= 4 ? GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND : GTK_LAYER_SHELL_KEYBOARD_MODE_NONE;
}

void attach_layer_surface(GtkWindow* window) {
  if (!GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))) || !gtk_layer_is_supported()) return;
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "velto");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  gtk_layer_set_exclusive_zone(window, 0);
  gtk_layer_set_keyboard_mode(window, layer_keyboard_mode(gtk_layer_get_protocol_version()));
}

bool is_layer_surface(GtkWindow* window) { return gtk_layer_is_layer_window(window); }

void place_layer_surface(GtkWindow* window, int x, int y) {
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gtk_widget_get_display(GTK_WIDGET(window)), x, y);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  // Changing the display remaps the surface; leave it be when it stays.
  if (gtk_layer_get_monitor(window) != monitor) gtk_layer_set_monitor(window, monitor);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, x - area.x);
  gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_TOP, y - area.y);
}

GdkMonitor* layer_surface_monitor(GtkWindow* window) {
  if (GdkMonitor* chosen = gtk_layer_get_monitor(window)) return chosen;
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  return native ? gdk_display_get_monitor_at_window(display, native) : gdk_display_get_monitor(display, 0);
}

GdkPoint layer_surface_position(GtkWindow* window) {
  GdkRectangle area{0, 0, 0, 0};
  if (GdkMonitor* monitor = layer_surface_monitor(window)) gdk_monitor_get_geometry(monitor, &area);
  return {area.x + gtk_layer_get_margin(window, GTK_LAYER_SHELL_EDGE_LEFT),
          area.y + gtk_layer_get_margin(window, GTK_LAYER_SHELL_EDGE_TOP)};
}

}  // namespace velto

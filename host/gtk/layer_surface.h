// The banner as a layer-shell surface on Wayland compositors that offer it
// (KDE, sway, Hyprland): the overlay layer keeps it above other windows, and
// a position becomes a display plus margins from its top-left corner.
#pragma once

#include <optional>

#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

namespace velto {

// Makes `window` a layer surface when GDK runs on Wayland and the compositor
// has layer-shell: overlay layer, anchored at the top and left, no exclusive
// zone (the banner floats over other windows instead of pushing them down),
// keyboard focus when the user clicks it where the compositor's protocol
// version allows that. Elsewhere does nothing. Call before the window is
// realized.
void attach_layer_surface(GtkWindow* window);

// The keyboard mode asked of a compositor offering `protocol_version`.
GtkLayerShellKeyboardMode layer_keyboard_mode(unsigned protocol_version);

bool is_layer_surface(GtkWindow* window);

// Puts the surface's top-left corner at (x, y), logical desktop pixels: on
// the display holding that point (the nearest one when none does), offset by
// margins.
void place_layer_surface(GtkWindow* window, int x, int y);

// The surface's display: the one it was placed on, else where the compositor shows it.
GdkMonitor* layer_surface_monitor(GtkWindow* window);

// The surface's top-left corner in logical desktop pixels.
GdkPoint layer_surface_position(GtkWindow* window);

}  // namespace velto

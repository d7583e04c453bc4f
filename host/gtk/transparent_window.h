// Makes the banner window fully transparent: only what the page paints is
// visible, the desktop shows through everywhere else.
#pragma once

#include <gtk/gtk.h>

namespace velto {

// Gives the window an RGBA visual (so its alpha reaches the compositor),
// lets the page paint the background instead of the theme, clears the web
// view's background to alpha 0, and walks the widget tree hiding any
// visual-effect backing (GTK has none; the walk is the same as on macOS).
// Must run before the window is realized: X11 fixes a window's visual then.
void configure_transparent_window(GtkWindow* window);

}  // namespace velto

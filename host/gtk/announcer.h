// Says a short message through the accessibility bus, whether or not the
// banner has the focus: a step to the next task, made by a key in the page,
// the global shortcut or auto-scroll.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace velto {

// An info bar beside the window's page, never drawn and never in its list of
// children, that shows itself again with `text` as its name. Screen readers
// present an info bar that shows (Orca from 43 on, from any application,
// without moving the focus); Orca 43 has no live regions in WebKitGTK pages,
// and WebKitGTK sends no change of a name or a description.
void announce(GtkWindow* window, const std::string& text);

}  // namespace velto

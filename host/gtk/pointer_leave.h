// The pointer leaving the banner, told to the page by the host on X11, where
// the web view alone cannot be trusted to see it.
#pragma once

#include "host/gtk/banner_window.h"
#include "host/shell.h"

namespace velto {

// On an X11 display, emits "pointer-left" to the page whenever the pointer
// leaves the banner's window. Nothing on Wayland, where the web view sees
// every leave. Call before the window is realized.
void report_pointer_leave(const BannerWindow& banner, EventSink emit);

}  // namespace velto

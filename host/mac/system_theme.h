// Light or dark, as the system says: the page's "System" theme reads the web
// view's prefers-color-scheme, which WKWebView takes from the effective
// appearance of its window.
#pragma once

#include "host/mac/sdk.h"

namespace velto {

// Makes `window` follow the system's appearance as it changes (its own
// appearance unset, so it inherits the application's).
void follow_system_appearance(NSWindow* window);

}  // namespace velto

// Light or dark, as the desktop says: the page's "System" theme reads the web
// view's prefers-color-scheme, which WebKitGTK takes from GTK's dark-theme
// preference. GTK3 does not follow the desktop's colour-scheme switch on its
// own, so we read it from the settings portal and keep following it.
#pragma once

namespace velto {

// Asynchronous; does nothing without a session bus or a settings portal.
void follow_desktop_color_scheme();

}  // namespace velto

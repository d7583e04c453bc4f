#include "host/mac/system_theme.h"

namespace velto {

void follow_system_appearance(NSWindow* window) {
  // An appearance set on the window would pin it; nil inherits NSApp's
  // effectiveAppearance, which AppKit updates when the user switches.
  window.appearance = nil;
}

}  // namespace velto

// The transparent set-up of the banner's window: no backing, no shadow, no
// blur or vibrancy behind the page anywhere in its view tree.
#pragma once

#include "host/mac/sdk.h"

namespace velto {

void configure_transparent_window(NSWindow* window);

}  // namespace velto

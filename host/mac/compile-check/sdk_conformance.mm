// On a Mac: Apple's own headers first, then apple_sdk.h in check mode, which
// re-states each of its declarations against the SDK's (sdk_macros.h). Any
// difference fails this file's compilation: CTest mac_sdk_conformance, and
// the macOS CI workflow.
#import <AppKit/AppKit.h>
#import <Carbon/Carbon.h>
#import <QuartzCore/QuartzCore.h>
#import <WebKit/WebKit.h>
#include <fcntl.h>
#include <sys/event.h>

#define VELTO_SDK_CHECK 1
#include "apple_sdk.h"

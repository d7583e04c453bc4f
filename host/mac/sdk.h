// Apple's frameworks, as the macOS backend sees them. On a Mac these are the
// SDK's own headers. The Linux compile check (compile-check/run.sh) reads
// GNUstep's AppKit and Foundation instead, plus compile-check/apple_sdk.h:
// what GNUstep lacks, declared exactly as the SDK declares it.
#pragma once

#import <AppKit/AppKit.h>

#if defined(VELTO_COMPILE_CHECK) && VELTO_COMPILE_CHECK
#include <apple_sdk.h>  // on the compile check's -isystem path: a system header, as the SDK is
#else
#import <Carbon/Carbon.h>
#import <QuartzCore/QuartzCore.h>
#import <WebKit/WebKit.h>
#endif

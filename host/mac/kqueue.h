// kqueue and O_EVTONLY, without AppKit: the watcher is part of velto_host,
// which velto-headless links too. The Linux compile check declares them in
// compile-check/apple_sdk.h.
#pragma once

#if defined(VELTO_COMPILE_CHECK) && VELTO_COMPILE_CHECK
#include <apple_sdk.h>
#else
#include <fcntl.h>
#include <sys/event.h>
#endif

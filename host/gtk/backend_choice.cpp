/*
 * Picks the GDK backend from the environment and, where a Wayland session makes it matter, from a
 * short-lived connection that looks through the compositor's globals.
 */
#include "host/gtk/backend_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wayland-client.h>

namespace velto {
namespace {

void on_global(void* found, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(found) = true;
}
void on_global_remove(void*, wl_registry*, uint32_t) {}

// An unset variable reads as empty, so callers can test the first character without a null check.
const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool wayland_session() { return *env("WAYLAND_DISPLAY") || *env("WAYLAND_SOCKET"); }

bool compositor_has_layer_shell() {
  // A socket handed over in WAYLAND_SOCKET can be used once, by GDK.
  if (*env("WAYLAND_SOCKET")) return false;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool found = false;
  static const wl_registry_listener listener{on_global, on_global_remove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &found);
  // The compositor answers requests in order, so its current globals have all passed through
  // on_global when this returns; without the wait, found would stay false.
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return found;
}

Backend backend_for_this_session() {
  // The probe is passed uncalled: VELTO_BACKEND=x11 opens no connection.
  const BackendChoice choice = choose_backend(env("VELTO_BACKEND"), wayland_session(), compositor_has_layer_shell);
  if (!choice.warning.empty()) std::fprintf(stderr, "velto: %s\n", choice.warning.c_str());
  return choice.backend;
}

const char* gdk_backend_name(Backend backend) { return backend == Backend::kWayland ? "wayland" : "x11"; }

}  // namespace velto

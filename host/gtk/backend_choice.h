// Which GDK backend the banner runs on. Native Wayland only where the
// compositor offers layer-shell: a plain Wayland window can neither place
// itself nor stay above others, so elsewhere (GNOME) it runs through XWayland.
#pragma once

#include <string>
#include <string_view>

namespace velto {

enum class Backend { kX11, kWayland };

struct BackendChoice {
  Backend backend;
  std::string warning;  // empty, or a line for stderr
};

// `override_value` is VELTO_BACKEND ("x11" or "wayland" wins; empty or
// anything else chooses automatically, the latter with a warning).
// `has_layer_shell` is asked only when the automatic choice needs it.
template <class LayerShellProbe>
BackendChoice choose_backend(std::string_view override_value, bool wayland_session, LayerShellProbe has_layer_shell) {
  if (override_value == "x11") return {Backend::kX11, {}};
  if (override_value == "wayland") {
    if (wayland_session && !has_layer_shell())
      return {Backend::kWayland,
              "the compositor has no layer-shell: the banner cannot place itself or stay above other windows"};
    return {Backend::kWayland, {}};
  }
  std::string warning;
  if (!override_value.empty())
    warning = "VELTO_BACKEND=" + std::string(override_value) + " is neither x11 nor wayland; choosing by itself";
  const bool native = wayland_session && has_layer_shell();
  return {native ? Backend::kWayland : Backend::kX11, warning};
}

// A Wayland session: the environment names a Wayland display, as it does for
// every program of such a session, XWayland ones included.
bool wayland_session();

// Asks the Wayland compositor whether it offers zwlr_layer_shell_v1.
bool compositor_has_layer_shell();

// The backend for this process, from the environment; prints the warning.
// Call before gtk_init.
Backend backend_for_this_session();

// GDK's name of the backend, for gdk_set_allowed_backends.
const char* gdk_backend_name(Backend backend);

}  // namespace velto

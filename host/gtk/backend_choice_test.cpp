#include "host/gtk/backend_choice.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(ChooseBackend, FollowsTheOverrideElseTheSession) {
  struct Case {
    const char* override_value;
    bool wayland_session;
    bool layer_shell;
    Backend want;
    bool warns;
  };
  const Case cases[] = {
      // Automatic: native Wayland only where layer-shell places the banner.
      {"", false, false, Backend::kX11, false},
      {"", true, true, Backend::kWayland, false},
      {"", true, false, Backend::kX11, false},  // GNOME: XWayland
      // The override wins either way.
      {"x11", true, true, Backend::kX11, false},
      {"wayland", true, true, Backend::kWayland, false},
      {"wayland", true, false, Backend::kWayland, true},
      // Anything else is named and ignored.
      {"Wayland", true, true, Backend::kWayland, true},
      {"gtk", false, false, Backend::kX11, true},
  };
  for (const Case& c : cases) {
    int probes = 0;
    const BackendChoice choice = choose_backend(c.override_value, c.wayland_session, [&] {
      ++probes;
      return c.layer_shell;
    });
    EXPECT_EQ(choice.backend, c.want) << c.override_value << " " << c.wayland_session << c.layer_shell;
    EXPECT_EQ(!choice.warning.empty(), c.warns) << c.override_value << ": " << choice.warning;
    // The compositor is asked only on a Wayland session, and never under "x11".
    if (!c.wayland_session || std::string_view(c.override_value) == "x11") {
      EXPECT_EQ(probes, 0);
    }
  }
}

}  // namespace
}  // namespace velto

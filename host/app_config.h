// The application's fixed configuration: its identity and the window the shell
// creates at start. Built in; the user's choices live in state.json instead.
#pragma once

#include <string_view>

#include "host/version.h"

namespace velto::app_config {

inline constexpr std::string_view kProductName = "Velto";
inline constexpr std::string_view kVersion = VELTO_VERSION;
// Names the per-user data directory ($XDG_DATA_HOME/com.orbwright.velto).
inline constexpr std::string_view kIdentifier = "com.orbwright.velto";

// Bundle resources, found in the resource directory beside the program.
inline constexpr std::string_view kStarterTaskFile = "tasks.txt";
inline constexpr std::string_view kUserGuide = "USER_GUIDE.md";

// The one window, "main": a borderless, transparent strip kept above other
// windows. The page sizes and places it after start; until then the window
// manager picks the place (it is not centred).
struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = kProductName;
  std::string_view start_page = "index.html";
  int width = 800;  // logical pixels at creation
  int height = 85;
  bool resizable = false;
  bool decorated = false;
  bool transparent = true;  // background red, green, blue and alpha all 0
  bool shadow = false;
  bool always_on_top = true;
  bool on_all_workspaces = false;
  bool visible = true;
  bool focused = true;
  bool accept_first_click = true;  // a click on the inactive window reaches the page
  bool skip_taskbar = false;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
};

inline constexpr WindowConfig kMainWindow{};

// The update checker: one static manifest for every platform and version, and
// the minisign key that signs release packages (the Base64 of the public-key
// file). Nothing here relaxes transport or signature checks.
struct UpdaterConfig {
  std::string_view endpoint = "https://releases.orbwright.com/velto/updater.json";
  std::string_view pubkey =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNzgxRDhCMEEyMkExQ0RBRgpSV1N2emFFaUNvc2RlQWR3dHVkZURxcEtuMklSWW9IRFFRZytFQ3dSemxvWE44d3R5bm81Nk1teAo=";
  bool active = true;  // carried for the record; changes nothing
  bool dialog = true;  // carried for the record; changes nothing
};

inline constexpr UpdaterConfig kUpdater{};

}  // namespace velto::app_config

// The window shell's own services, which the page calls under "shell:" names
// beside the command table: window size and place, displays, file dialogs,
// clipboard, updater, input region, whether the global shortcut holds, and
// announcements for screen readers. This is the table and its argument rules; each backend
// (host/gtk, host/mac) performs the request it gets back and answers with
// the replies below, so the page sees the same shapes everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/dialog_filters.h"
#include "host/shell.h"

namespace velto {

inline constexpr std::string_view kShellServicePrefix = "shell:";

namespace shell_request {
struct SetSize {  // physical pixels, each at least 1
  int32_t width;
  int32_t height;
};
struct SetPosition {  // the window's top-left corner, physical pixels
  int32_t x;
  int32_t y;
};
// The parts of the window the page draws, in the page's (logical) pixels;
// the rest lets clicks through to what lies below. Empty for the whole window.
struct InputRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
struct SetInputRegion {
  std::vector<InputRect> rects;
};
struct OuterSize {};
struct OuterPosition {};
struct ScaleFactor {};
struct Show {};
struct Hide {};
struct Focus {};
struct Close {};  // answer first: closing ends the process
struct ListMonitors {};
struct CurrentMonitor {};
struct FileDialog {
  bool save = false;
  std::string default_name;  // save only; empty for none
  std::vector<DialogFilter> filters;
};
struct WriteClipboard {
  std::string text;
};
struct ShortcutProblem {};  // host/shortcuts.h's text, or null when it holds
// Tells assistive technology the task now on show. The reply is true when the
// backend said it itself, false when the page's own live region should.
struct Announce {
  std::string text;
};
struct CheckForUpdate {};
struct InstallUpdate {};
}  // namespace shell_request

using ShellRequest =
    std::variant<shell_request::SetSize, shell_request::SetPosition, shell_request::SetInputRegion,
                 shell_request::OuterSize,
                 shell_request::OuterPosition, shell_request::ScaleFactor, shell_request::Show, shell_request::Hide,
                 shell_request::Focus, shell_request::Close, shell_request::ListMonitors,
                 shell_request::CurrentMonitor, shell_request::FileDialog, shell_request::WriteClipboard,
                 shell_request::ShortcutProblem, shell_request::Announce, shell_request::CheckForUpdate,
                 shell_request::InstallUpdate>;

// Reads one call. An unknown name fails with "command <name> not found", a
// bad argument with the shell's argument error naming it and the service.
Result<ShellRequest> read_shell_request(std::string_view name, const nlohmann::json& args);

// The replies, as JSON text.
std::string size_reply(int32_t width, int32_t height);          // {"width":..,"height":..}
std::string position_reply(int32_t x, int32_t y);               // {"x":..,"y":..}
std::string scale_reply(double scale);                          // a number
std::string monitors_reply(const std::vector<MonitorInfo>& monitors);  // a list of MonitorInfo
std::string monitor_reply(const std::optional<MonitorInfo>& monitor);  // one, or null
std::string shortcut_problem_reply();                           // a string, or null
inline constexpr const char* kNullReply = "null";
// A dialog's chosen path as a JSON string; a path that is not UTF-8 cannot
// reach the page intact and fails with "dialog: the chosen path is not valid UTF-8".
Result<std::string> chosen_path_reply(std::string_view path);
inline constexpr const char* kDialogBusy = "dialog: another file dialog is open";
inline constexpr const char* kInstallBusy = "updater: an update is already being installed";

}  // namespace velto

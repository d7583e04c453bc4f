// The window shell's own services, called by the page under "shell:" names:
// window size and place, displays, file dialogs, clipboard, updater, and
// whether the global shortcut holds.
#pragma once

#include <memory>
#include <string_view>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "host/gtk/page_reply.h"

namespace velto {

inline constexpr std::string_view kShellServicePrefix = "shell:";

// Runs the service `name` ("shell:window.setSize", ...) for `window`.
// Answers at once, except the dialogs, which answer when the user has chosen.
void run_shell_service(GtkWindow* window, std::string_view name, const nlohmann::json& args,
                       std::unique_ptr<PageReply> reply);

}  // namespace velto

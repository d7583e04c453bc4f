// The window shell's own services on GTK: the requests of host/shell_service.h
// performed on the banner's window.
#pragma once

#include <memory>
#include <string_view>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "host/gtk/page_reply.h"
#include "host/shell_service.h"

namespace velto {

// Runs the service `name` ("shell:window.setSize", ...) for `window`.
// Answers at once, except the dialogs, which answer when the user has chosen.
void run_shell_service(GtkWindow* window, std::string_view name, const nlohmann::json& args,
                       std::unique_ptr<PageReply> reply);

}  // namespace velto

// The window shell's own services on macOS: the requests of
// host/shell_service.h performed on the banner's panel.
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/mac/page_reply.h"
#include "host/mac/sdk.h"

namespace velto {

// Runs the service `name` ("shell:window.setSize", ...) for `panel`.
// Answers at once, except the dialogs and the updater, which answer later.
void run_shell_service(NSPanel* panel, std::string_view name, const nlohmann::json& args,
                       std::unique_ptr<PageReply> reply);

}  // namespace velto

// The page's update checker: "shell:updater.check" and
// "shell:updater.downloadAndInstall". The network and the install run on a
// worker thread; the answer comes back on the main loop.
#pragma once

#include <memory>
#include <string_view>

#include "host/gtk/page_reply.h"

namespace velto {

bool is_updater_service(std::string_view name);
void run_updater_service(std::string_view name, std::unique_ptr<PageReply> reply);

}  // namespace velto

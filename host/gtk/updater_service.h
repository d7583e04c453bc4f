// The page's update checker: "shell:updater.check" and
// "shell:updater.downloadAndInstall". The network and the install run on a
// worker thread; the answer comes back on the main loop. A refusal (this
// installation is never updated in place) goes to standard error once.
#pragma once

#include <memory>
#include <string_view>

#include "host/gtk/page_reply.h"

namespace velto {

bool is_updater_service(std::string_view name);
void run_updater_service(std::string_view name, std::unique_ptr<PageReply> reply);

// At quit, after the main loop: stops any transfer, which removes its partial
// package, and waits for the workers (an install already renaming files
// finishes first). The page gets no answer.
void stop_updater_service();

}  // namespace velto

// The page's update checker on macOS: "shell:updater.check" and
// "shell:updater.downloadAndInstall" for the app bundle. The network and the
// install run on a worker thread; the answer comes back on the main thread.
#pragma once

#include <memory>

#include "host/mac/page_reply.h"

namespace velto {

void run_updater_service(bool install, std::unique_ptr<PageReply> reply);

}  // namespace velto

// The page's channel to the host: window.webkit.messageHandlers.velto
// .postMessage(JSON.stringify({cmd, args})) in, the result's JSON text or one
// error text back; and events out, by calling window.__veltoHostEvent(name,
// null) in the page. host/page_wire.h has the form, shared with macOS.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/command_worker.h"
#include "host/dispatch.h"
#include "host/document_sync.h"
#include "host/gtk/banner_window.h"
#include "host/gtk/page_reply.h"
#include "host/shell.h"

namespace velto {

// Runs one command of the host's table: its JSON result text or its error
// text (command-not-found included); for a document call, as `page` is sent
// it (dispatch_command).
using TableCommands =
    std::function<Result<std::string>(std::string_view name, const nlohmann::json& args, const PageDocument* page)>;

// Registers the "velto" message handler on the window's content manager,
// and the page's console.error lines tagged "[lumen-strip]" go to stderr.
// Calls are served only once `commands` is set (after the set-up step; the
// page's calls wait in the main loop until then). The commands that touch
// only files and state run on `worker`, which must stop before whatever
// `commands` uses goes; the rest run on the main thread. Lives as long as
// the window.
class PageBridge {
 public:
  explicit PageBridge(const BannerWindow& banner);
  void serve_commands(TableCommands commands, CommandWorker& worker) {
    commands_ = std::move(commands);
    worker_ = &worker;
  }

  void handle(JSCValue* message, WebKitScriptMessageReply* reply);

 private:
  void run_on_worker(nlohmann::json call, std::unique_ptr<PageReply> reply);

  BannerWindow banner_;
  TableCommands commands_;
  std::shared_ptr<DocumentSync> sync_ = std::make_shared<DocumentSync>();
  CommandWorker* worker_ = nullptr;
};

// An EventSink that delivers events to the page. Safe from any thread: the
// call hops to the main loop, where the web view lives.
EventSink page_event_sink(WebKitWebView* view);

}  // namespace velto

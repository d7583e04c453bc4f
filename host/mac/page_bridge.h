// The page's channel to the host, as on Linux:
// window.webkit.messageHandlers.velto.postMessage({cmd, args}) in, one JSON
// value or one error text back; events out, by calling
// window.__veltoHostEvent(name, null) in the page. The page's console.error
// lines tagged "[lumen-strip]" go to stderr.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/dispatch.h"
#include "host/mac/banner_window.h"
#include "host/shell.h"

namespace velto {

// Runs one command of the host's table: its JSON result text or its error
// text (command-not-found included); for a document call, as `page` is sent
// it (dispatch_command).
using TableCommands =
    std::function<Result<std::string>(std::string_view name, const nlohmann::json& args, const PageDocument* page)>;

}  // namespace velto

// Registered on the window's content controller; lives as long as the window.
// Calls are served only once `serveCommands:` has been given the table
// (after the set-up step).
@interface VeltoPageBridge : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithBanner:(const velto::BannerWindow&)banner;
- (void)serveCommands:(velto::TableCommands)commands;
@end

namespace velto {

// An EventSink that delivers events to the page. Safe from any thread: the
// call hops to the main operation queue, where the web view lives.
EventSink page_event_sink(WKWebView* view);

}  // namespace velto

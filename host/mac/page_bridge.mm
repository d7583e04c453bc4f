#include "host/mac/page_bridge.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "host/document_sync.h"
#include "host/mac/page_reply.h"
#include "host/mac/shell_services.h"
#include "host/page_console.h"
#include "host/page_policy.h"
#include "host/page_wire.h"
#include "host/shell_service.h"

namespace {

NSString* ns_string(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding] ?: @"";
}

// The message's body as JSON (WebKit hands it over as Foundation objects).
nlohmann::json body_json(id body) {
  if (!body || ![NSJSONSerialization isValidJSONObject:body]) return nlohmann::json();
  NSData* data = [NSJSONSerialization dataWithJSONObject:body options:0 error:nullptr];
  if (!data) return nlohmann::json();
  const char* bytes = static_cast<const char*>(data.bytes);
  return nlohmann::json::parse(bytes, bytes + data.length, nullptr, false);
}

// Only our own page, in its main frame, may call: the view never leaves the
// page's origin (all other navigations are refused), and this checks it has not.
bool from_our_page(WKScriptMessage* message) {
  if (!message.frameInfo.isMainFrame) return false;
  const char* page = message.webView.URL.absoluteString.UTF8String;
  return page && velto::is_page_uri(page);
}

}  // namespace

// The page's console.error calls; the script does not wait for an answer.
@interface VeltoConsoleForward : NSObject <WKScriptMessageHandlerWithReply>
@end

@implementation VeltoConsoleForward
- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler {
  replyHandler(nil, nil);
  if (!from_our_page(message)) return;
  const nlohmann::json parts_json = body_json(message.body);
  if (!parts_json.is_array()) return;
  std::vector<std::string> parts;
  for (const nlohmann::json& part : parts_json) parts.push_back(part.is_string() ? part.get<std::string>() : part.dump());
  if (const std::optional<std::string> line = velto::forwarded_console_line(parts))
    std::fprintf(stderr, "%s\n", line->c_str());
}
@end

@implementation VeltoPageBridge {
  velto::BannerWindow _banner;
  velto::TableCommands _commands;
  velto::DocumentSync _sync;
}

- (instancetype)initWithBanner:(const velto::BannerWindow&)banner {
  if (!(self = [super init])) return nil;
  _banner = banner;
  WKUserContentController* content = banner.content;
  [content addScriptMessageHandlerWithReply:self contentWorld:WKContentWorld.pageWorld name:@"velto"];
  [content addScriptMessageHandlerWithReply:[[VeltoConsoleForward alloc] init]
                               contentWorld:WKContentWorld.pageWorld
                                       name:ns_string(velto::kConsoleHandlerName)];
  WKUserScript* forward = [[WKUserScript alloc] initWithSource:ns_string(velto::kConsoleForwardScript)
                                                 injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                              forMainFrameOnly:YES];
  [content addUserScript:forward];
  return self;
}

- (void)serveCommands:(velto::TableCommands)commands {
  _commands = std::move(commands);
}

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler {
  auto reply = std::make_unique<velto::PageReply>(replyHandler);
  if (!from_our_page(message)) return reply->reject("refused: the caller is not the banner page");

  // The page posts its call as one string (host/page_wire.h).
  nlohmann::json call;
  if ([message.body isKindOfClass:[NSString class]]) {
    const char* text = static_cast<NSString*>(message.body).UTF8String;
    call = velto::parse_page_call_text(text ? text : "");
  }
  velto::Result<velto::PageCall> parsed = velto::read_page_call(call);
  if (!parsed) return reply->reject(parsed.error());
  const std::string& name = parsed->name;
  const nlohmann::json& args = *parsed->args;

  if (name.starts_with(velto::kShellServicePrefix))
    return velto::run_shell_service(_banner.panel, name, args, std::move(reply));
  if (!_commands) return reply->reject("not ready: the banner is still starting");
  // A document call names the version the page holds ("have"); its reply
  // then says only what changed since (host/document_sync.h).
  const auto have = call.find("have");
  std::optional<velto::PageDocument> page;
  if (have != call.end() && have->is_string()) page.emplace(velto::PageDocument{_sync, have->get_ref<const std::string&>()});
  velto::Result<std::string> result = _commands(name, args, page ? &*page : nullptr);
  if (!result) return reply->reject(result.error());
  reply->resolve(velto::ascii_json_text(std::move(*result)));
}

@end

namespace velto {

EventSink page_event_sink(WKWebView* view) {
  __weak WKWebView* weak_view = view;  // the window may be gone by the time the main queue runs this
  return [weak_view](const char* event) {
    NSString* script = ns_string(page_event_script(event));
    [NSOperationQueue.mainQueue addOperationWithBlock:^{
      [weak_view evaluateJavaScript:script completionHandler:nil];
    }];
  };
}

}  // namespace velto

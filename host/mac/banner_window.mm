#include "host/mac/banner_window.h"

#include <string>

#include "host/mac/page_scheme.h"
#include "host/page_policy.h"

// A borderless window refuses key status by default; the banner's editors
// need the keyboard, so this one takes it.
@interface VeltoPanel : NSPanel
@end

@implementation VeltoPanel
- (BOOL)canBecomeKeyWindow {
  return YES;
}
- (BOOL)canBecomeMainWindow {
  return YES;
}
@end

// Keeps the view on the page, and ends the application with its window.
@interface VeltoPageGuard : NSObject <WKNavigationDelegate, NSWindowDelegate>
@end

@implementation VeltoPageGuard

// Navigations within the page's own origin go through; anything else, and
// every request for a new window (targetFrame nil), is refused: links in
// tasks are handed to the system by the page itself.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
  const char* uri = action.request.URL.absoluteString.UTF8String;
  const velto::NavigationKind kind =
      action.targetFrame ? velto::NavigationKind::kNavigation : velto::NavigationKind::kNewWindow;
  decisionHandler(velto::allow_navigation(kind, uri ? uri : "") ? WKNavigationActionPolicyAllow
                                                                : WKNavigationActionPolicyCancel);
}

- (void)windowWillClose:(NSNotification*)notification {
  [NSApp terminate:nil];
}

@end

namespace velto {
namespace {

NSString* ns_string(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding] ?: @"";
}

// Lives as long as the process, like the one window it guards.
VeltoPageGuard* g_guard = nil;
VeltoPageScheme* g_scheme = nil;

WKWebView* create_web_view(WKUserContentController* content, std::span<const EmbeddedFile> page_files, NSRect frame) {
  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  configuration.userContentController = content;
  // Nothing the page does needs cookies, storage or a disk cache.
  configuration.websiteDataStore = [WKWebsiteDataStore nonPersistentDataStore];
  configuration.preferences.javaScriptCanOpenWindowsAutomatically = NO;
  g_scheme = [[VeltoPageScheme alloc] initWithFiles:page_files];
  [configuration setURLSchemeHandler:g_scheme forURLScheme:ns_string(kPageScheme)];

  WKWebView* view = [[WKWebView alloc] initWithFrame:frame configuration:configuration];
  view.navigationDelegate = g_guard;
  view.allowsBackForwardNavigationGestures = NO;
  view.allowsMagnification = NO;
  // Transparent: only what the page paints shows. WKWebView has no public
  // switch for its white backing on macOS 11; "drawsBackground" is the key
  // WebKit itself reads for it. The area past the page's edges follows on 12.
  [view setValue:@NO forKey:@"drawsBackground"];
  if (@available(macOS 12.0, *)) view.underPageBackgroundColor = NSColor.clearColor;
  view.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
  return view;
}

}  // namespace

BannerWindow create_banner_window(const app_config::WindowConfig& config, std::span<const EmbeddedFile> page_files) {
  g_guard = [[VeltoPageGuard alloc] init];
  BannerWindow banner;
  const NSRect frame = NSMakeRect(0, 0, config.width, config.height);  // points: logical pixels

  NSWindowStyleMask style = NSWindowStyleMaskBorderless | NSWindowStyleMaskNonactivatingPanel;
  if (config.resizable) style |= NSWindowStyleMaskResizable;
  if (config.closable) style |= NSWindowStyleMaskClosable;
  if (config.minimizable) style |= NSWindowStyleMaskMiniaturizable;
  VeltoPanel* panel = [[VeltoPanel alloc] initWithContentRect:frame
                                                    styleMask:style
                                                      backing:NSBackingStoreBuffered
                                                        defer:NO];
  panel.title = ns_string(config.title);
  panel.releasedWhenClosed = NO;
  panel.floatingPanel = config.always_on_top;
  // Above ordinary windows, as the banner's "always on top" asks; the level's
  // number is AppKit's own.
  panel.level = config.always_on_top ? NSFloatingWindowLevel : NSNormalWindowLevel;
  NSWindowCollectionBehavior behaviour = NSWindowCollectionBehaviorManaged;
  // Shown over a full-screen app's space too, on the space it was put on.
  behaviour |= NSWindowCollectionBehaviorFullScreenAuxiliary;
  if (config.on_all_workspaces) behaviour |= NSWindowCollectionBehaviorCanJoinAllSpaces;
  if (config.skip_taskbar) behaviour |= NSWindowCollectionBehaviorIgnoresCycle;
  panel.collectionBehavior = behaviour;
  // A panel hides when its app is inactive unless told not to; the banner
  // belongs to no app the user switches to, so it stays.
  panel.hidesOnDeactivate = NO;
  panel.becomesKeyOnlyIfNeeded = NO;
  panel.opaque = NO;
  panel.backgroundColor = NSColor.clearColor;
  panel.hasShadow = config.shadow;
  panel.movableByWindowBackground = NO;
  panel.delegate = g_guard;

  banner.panel = panel;
  banner.content = [[WKUserContentController alloc] init];
  banner.view = create_web_view(banner.content, page_files, frame);
  panel.contentView = banner.view;

  const std::string start = std::string(kPageOrigin) + "/" + std::string(config.start_page);
  [banner.view loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:ns_string(start)]]];
  return banner;
}

}  // namespace velto

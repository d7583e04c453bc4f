// The one window, "main": a borderless, non-activating NSPanel kept above
// other windows, holding the WKWebView that shows the page from the
// program's own URI scheme.
#pragma once

#include <span>

#include "host/app_config.h"
#include "host/assets.h"
#include "host/mac/sdk.h"

namespace velto {

struct BannerWindow {
  NSPanel* panel = nil;
  WKWebView* view = nil;
  WKUserContentController* content = nil;  // carries the page's command channel
};

// Creates the panel and its web view from `config` (not yet shown: the page
// fits and shows it), serves `page_files` on the page's scheme, keeps the
// view on its own origin, and starts loading the page. Closing the panel
// ends the application.
BannerWindow create_banner_window(const app_config::WindowConfig& config, std::span<const EmbeddedFile> page_files);

}  // namespace velto

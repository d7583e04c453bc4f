// The one window, "main": a GtkWindow holding the web view that shows the
// page from the program's own URI scheme.
#pragma once

#include <span>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/app_config.h"
#include "host/assets.h"

namespace velto {

struct BannerWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;  // carries the page's command channel
};

// Creates the window and its web view from `config` (not yet shown: the
// transparent set-up must come first), serves `page_files` on the page's
// scheme, keeps the view on its own origin, and starts loading the page.
// Closing the window ends the main loop.
BannerWindow create_banner_window(const app_config::WindowConfig& config,
                                  std::span<const EmbeddedFile> page_files);

// Readies the window for the page, which shows it once it is fitted.
void show_banner_window(const BannerWindow& banner, const app_config::WindowConfig& config);

}  // namespace velto

#include "host/gtk/banner_window.h"

#include <string>

#include <gdk/gdkx.h>
#undef Status  // Xlib's macro; ours is velto::Status

#include "host/gtk/layer_surface.h"
#include "host/page_policy.h"
#include "host/scheme_response.h"

namespace velto {
namespace {

// ---- the page's URI scheme ----------------------------------------------------

std::span<const EmbeddedFile> g_page_files;

void serve_page_request(WebKitURISchemeRequest* request, gpointer) {
  const AssetResponse asset = serve_asset(g_page_files, webkit_uri_scheme_request_get_uri(request));
  // The bytes are static: the stream reads them in place.
  GInputStream* stream = g_memory_input_stream_new_from_data(asset.body.data(),
                                                             static_cast<gssize>(asset.body.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(asset.status), nullptr);
  const std::string mime(asset.mime_type);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // WebKit reads the type from these headers once there are any.
  for (const auto& [name, value] : scheme_response_headers(asset))
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

WebKitWebContext* create_web_context() {
  // Skia paints on the CPU. Its GPU path runs on software GL on most of the
  // machines this banner meets, and compiling shaders there cost about a
  // third of the start-up CPU and 20 MB; a one-line strip gains nothing from
  // it. Set before the web process starts, which inherits it; a value the
  // user set wins.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  // WebKit's system memory monitor wakes every 5 s to read /proc/meminfo a
  // byte at a time: most of what an idle banner costs. The web process still
  // checks its own footprint and releases memory when it grows.
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
  // Nothing the page does needs cookies, storage or a disk cache: an
  // ephemeral context writes nothing to disk.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  // One small page: one web process is all it needs, and it should not keep
  // a cache of pages it will never show again.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_request, nullptr, nullptr);
  // A secure origin of its own, so 'self' in the policy and the page's module
  // script (a CORS request) resolve against velto://localhost.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

// ---- keeping the view on the page ---------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (allow_navigation(NavigationKind::kNavigation, uri ? uri : ""))
        webkit_policy_decision_use(decision);
      else
        webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;  // responses: WebKit's own handling
  }
}

// The page draws its own right-click menus. WebKit's menu (Back, Reload,
// Inspect) has no place in the banner; only text fields and selections keep
// their Cut/Copy/Paste.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  return webkit_hit_test_result_context_is_editable(hit) || webkit_hit_test_result_context_is_selection(hit)
             ? FALSE
             : TRUE;
}

WebKitWebView* create_web_view(WebKitUserContentManager* content) {
  WebKitWebContext* context = create_web_context();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // GPU compositing stays on: without it WebKitGTK 2.50 paints changes over
  // the old pixels of a transparent view, leaving ghosts of replaced text.
  const std::string csp(kContentSecurityPolicy);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                            "web-context", context,
                                            "user-content-manager", content,
                                            "settings", settings,
                                            "default-content-security-policy", csp.c_str(),
                                            nullptr));
  g_object_unref(settings);
  g_object_unref(context);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  return view;
}

// A strip that appears over the work should not take the keys from it: on
// X11 the window manager hands focus to a new window unless it is told not
// to (a user time of 0), and KWin does. A click still focuses it.
gboolean focus_on_map(GtkWindow* window, const app_config::WindowConfig& config) {
  return config.focused && !GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

}  // namespace

BannerWindow create_banner_window(const app_config::WindowConfig& config,
                                  std::span<const EmbeddedFile> page_files) {
  g_page_files = page_files;
  BannerWindow banner;
  banner.content = webkit_user_content_manager_new();
  banner.view = create_web_view(banner.content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  banner.window = GTK_WINDOW(window);
  const std::string title(config.title);
  gtk_window_set_title(banner.window, title.c_str());
  gtk_window_set_default_size(banner.window, config.width, config.height);
  gtk_window_set_decorated(banner.window, config.decorated);
  gtk_window_set_resizable(banner.window, config.resizable);
  gtk_window_set_keep_above(banner.window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(banner.window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(banner.window, config.skip_taskbar);
  gtk_window_set_accept_focus(banner.window, TRUE);
  gtk_window_set_focus_on_map(banner.window, focus_on_map(banner.window, config));
  gtk_window_set_deletable(banner.window, config.closable);
  if (config.on_all_workspaces) gtk_window_stick(banner.window);
  attach_layer_surface(banner.window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(banner.view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const std::string start = std::string(kPageOrigin) + "/" + std::string(config.start_page);
  webkit_web_view_load_uri(banner.view, start.c_str());
  return banner;
}

void show_banner_window(const BannerWindow& banner, const app_config::WindowConfig& config) {
  // The window is made ready but not mapped: the page fits it to its display
  // and then shows it (shell:window.show), so the first frame on screen is
  // the banner in its place. Mapping it here put it up at its creation size
  // in the corner until the page moved it.
  gtk_widget_show(GTK_WIDGET(banner.view));
  gtk_window_set_focus_on_map(banner.window, focus_on_map(banner.window, config));
  gtk_widget_realize(GTK_WIDGET(banner.window));
}

}  // namespace velto

// The floor the banner is measured against: the least a GTK3 + WebKitGTK
// program needs to show a small page in a translucent, undecorated window.
// An 800x85 RGBA window, one web view, one short page from a custom scheme.
// bench/app_measure.sh runs it in turn with velto; whatever velto costs above
// this is velto's own.
//
//   build/bin/velto-floor
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr char kPage[] =
    "<!doctype html><meta charset=utf-8>"
    "<body style='margin:0;background:rgba(20,20,24,.9);color:#eee;font:16px sans-serif'>"
    "<p style='margin:0;padding:30px 16px'>[ ] Water the plants</p>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  g_set_prgname("velto-floor");
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 85);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  webkit_web_view_load_uri(view, "floor://page/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

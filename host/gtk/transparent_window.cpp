#include "host/gtk/transparent_window.h"

#include <webkit2/webkit2.h>

#include "host/view_tree.h"

namespace velto {
namespace {

// The GtkWidget tree seen through ViewTree. GTK draws no blur or vibrancy
// material of its own, so no widget is a visual-effect view.
class GtkViewTree : public ViewTree {
 public:
  bool is_visual_effect_view(View) override { return false; }
  void set_hidden(View view) override { gtk_widget_hide(widget(view)); }
  std::size_t subview_count(View view) override {
    if (!GTK_IS_CONTAINER(widget(view))) return 0;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget(view)));
    const std::size_t count = g_list_length(children);
    g_list_free(children);
    return count;
  }
  View subview_at(View view, std::size_t index) override {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget(view)));
    View child = g_list_nth_data(children, static_cast<guint>(index));
    g_list_free(children);
    return child;
  }

 private:
  static GtkWidget* widget(View view) { return static_cast<GtkWidget*>(view); }
};

void clear_web_view_backgrounds(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(widget), &clear);
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_foreach(GTK_CONTAINER(widget),
                          [](GtkWidget* child, gpointer) { clear_web_view_backgrounds(child); }, nullptr);
}

}  // namespace

void configure_transparent_window(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  // Without a compositor the alpha is ignored and the clear areas show black;
  // with one (now or started later) they show the desktop.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget));
      rgba && !gtk_widget_get_realized(widget))
    gtk_widget_set_visual(widget, rgba);
  gtk_widget_set_app_paintable(widget, TRUE);
  clear_web_view_backgrounds(widget);

  GtkViewTree tree;
  hide_visual_effect_views(tree, widget);
}

}  // namespace velto

#include "host/gtk/pointer_leave.h"

#include <gdk/gdkx.h>

namespace velto {
namespace {

// XWayland reports the pointer going onto a Wayland surface (a native
// window, the desktop, GNOME's top bar) as a leave only when the X window
// under the pointer is a child of the top-level window it left, never that
// window itself. GTK draws into the top-level X window alone, so the banner
// gets an X child of its own: an input-only window over all of it (the
// window's bounds and input shape clip it), which draws nothing and selects
// nothing, so every event still goes to the window and GTK as before.
void add_input_only_child(GtkWidget* window, gpointer) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk_window));
  constexpr unsigned kAll = 32767;  // the most X allows; the parent clips it
  const Window child = XCreateWindow(display, GDK_WINDOW_XID(gdk_window), 0, 0, kAll, kAll, 0, 0, InputOnly,
                                     CopyFromParent, 0, nullptr);
  XMapWindow(display, child);
}

// Even then XWayland's leave carries the pointer's last position over the
// banner (it does not know where the pointer went), and the web view, which
// decides by that position, keeps it inside; it also keeps its crossings to
// itself. The window's own leave reaches the page here.
gboolean on_leave(GtkWidget*, GdkEventCrossing* crossing, gpointer data) {
  const bool out = crossing->detail != GDK_NOTIFY_INFERIOR &&
                   (crossing->mode == GDK_CROSSING_NORMAL || crossing->mode == GDK_CROSSING_UNGRAB);
  if (out) (*static_cast<EventSink*>(data))("pointer-left");
  return FALSE;
}

}  // namespace

void report_pointer_leave(const BannerWindow& banner, EventSink emit) {
  if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(banner.window)))) return;
  g_signal_connect_after(banner.window, "realize", G_CALLBACK(add_input_only_child), nullptr);
  gtk_widget_add_events(GTK_WIDGET(banner.window), GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect_data(banner.window, "leave-notify-event", G_CALLBACK(on_leave), new EventSink(std::move(emit)),
                        [](gpointer data, GClosure*) { delete static_cast<EventSink*>(data); }, GConnectFlags{});
}

}  // namespace velto

#include "host/gtk/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "host/app_assembly.h"
#include "host/app_config.h"
#include "host/assets.h"
#include "host/dispatch.h"
#include "host/gtk/backend_choice.h"
#include "host/gtk/app_instance.h"
#include "host/gtk/banner_window.h"
#include "host/gtk/gtk_shell.h"
#include "host/gtk/page_bridge.h"
#include "host/gtk/pointer_leave.h"
#include "host/gtk/system_theme.h"
#include "host/gtk/transparent_window.h"
#include "host/gtk/updater_service.h"
#include "host/setup.h"
#include "host/shortcuts.h"

namespace velto {
namespace {

// ---- the application menu -------------------------------------------------------

// The page sees every key before the window's shortcuts do: while it
// records a new global shortcut it takes Ctrl+Q as keys, not as Quit.
// WebKit takes each new key for the page and hands back, through the
// window, the ones the page leaves alone. Only those reach the shortcuts,
// and the handler always ends the key's way there: GTK's own handling would
// pass it to the view once more, which sends it to the page again, for ever.
gboolean page_first(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (!gtk_window_propagate_key_event(GTK_WINDOW(window), event))
    gtk_window_activate_key(GTK_WINDOW(window), event);
  return TRUE;
}

// The banner has no menu bar; Ctrl+Q is GTK's standard Quit. Closing the
// window ends the main loop.
void add_quit_accelerator(GtkWindow* window) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(page_first), nullptr);
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  GClosure* quit = g_cclosure_new(G_CALLBACK(+[](GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer window) {
                                    gtk_window_close(GTK_WINDOW(window));
                                    return TRUE;
                                  }),
                                  window, nullptr);
  gtk_accel_group_connect(accelerators, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE, quit);
  gtk_window_add_accel_group(window, accelerators);
  g_object_unref(accelerators);
}

// ---- the display -------------------------------------------------------------

// The backend is chosen before GTK starts (backend_choice.h). An inherited
// GDK_BACKEND outranks the allowed backends (=wayland under x11 leaves GTK
// none), and WebKit's helper processes read it too, so it is replaced for
// the whole process.
bool open_display(Backend backend) {
  const char* name = gdk_backend_name(backend);
  g_setenv("GDK_BACKEND", name, TRUE);
  gdk_set_allowed_backends(name);
  return gtk_init_check(nullptr, nullptr);
}

}  // namespace

int run_application(const std::optional<std::string>& file) {
  const Backend backend = backend_for_this_session();
  g_set_prgname("velto");  // WM_CLASS, matched by the desktop entry
  g_set_application_name(std::string(app_config::kProductName).c_str());
  if (!open_display(backend))
    fatal(backend == Backend::kX11 ? "cannot open the X11 display: the banner needs an X11 or XWayland display; "
                                     "start it from a desktop session, or set DISPLAY"
                                   : "cannot open the Wayland display: start the banner from a Wayland session, "
                                     "or with VELTO_BACKEND=x11",
          1);
  gtk_window_set_default_icon_name(std::string(app_config::kIdentifier).c_str());
  follow_desktop_color_scheme();

  const AppConfig config = assemble_on_config_thread(embedded_page_files());
  const BannerInstance instance = claim_banner_instance(file);
  if (!instance.first) {
    if (file && !instance.handed_over) {
      std::fprintf(stderr, "velto: Velto is already running, and without a session bus it cannot take %s\n",
                   file->c_str());
      return 1;
    }
    std::fprintf(stderr, file ? "velto: Velto is already running; it opens %s\n" : "velto: Velto is already running\n",
                 file ? file->c_str() : "");
    return 0;
  }

  // The window, with the page starting to load while the set-up step runs.
  const BannerWindow banner = create_banner_window(config.window, config.page_files);
  PageBridge bridge(banner);
  const EventSink emit = page_event_sink(banner.view);
  GtkShell shell(banner.window, emit);
  report_pointer_leave(banner, emit);
  add_quit_accelerator(banner.window);

  // The set-up step, before any command is served.
  configure_transparent_window(banner.window);
  Result<HostSetup> setup = run_setup_step();
  if (!setup) fatal(setup.error(), 1);
  // One handed over later is taken the same way, and then the page is told.
  if (file) take_task_file(*setup->state, *file);
  serve_banner_actions(instance, banner.window, emit, [&state = *setup->state, emit](const std::string& path) {
    if (take_task_file(state, path)) emit("open-file");
  });
  CommandContext context{*setup->state, &shell, emit, setup->resource_dir};
  CommandWorker worker;  // declared after what its commands use, so it stops first
  bridge.serve_commands(
      [&context](std::string_view name, const nlohmann::json& args, const PageDocument* page) {
        return dispatch_command(context, name, args, page);
      },
      worker);
  register_startup_shortcut(shell, setup->shortcut_next_task);

  show_banner_window(banner, config.window);
  gtk_main();
  stop_updater_service();  // a download in flight is cancelled and its file removed
  return 0;
}

}  // namespace velto

#include "host/gtk/app_instance.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/app_config.h"
#include "host/command_line.h"
#include "state/state_file.h"

namespace velto {
namespace {

// A second start would stack a second banner on the first and race it for
// state.json. The lock lives in the data directory (what it protects) and is
// held, by the open descriptor, until the process ends. The primary on the
// bus takes it too, so a start without a bus still sees that banner.
bool another_banner_holds_the_lock() {
  Result<std::filesystem::path> data_dir = resolve_data_dir();
  if (!data_dir) return false;  // the set-up step reports it
  const std::string lock = (*data_dir / "velto.lock").string();
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// A session bus the desktop already runs: its address in the environment, or
// the user's bus socket. GLib would otherwise start a private bus for the X
// display (dbus-launch), one that outlives the banner and that no other
// program uses.
bool session_bus_present() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime_dir = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime_dir || !*runtime_dir) return false;
  gchar* socket = g_build_filename(runtime_dir, "bus", nullptr);
  const bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return present;
}

// The session bus, or null (and quietly) without one.
GDBusConnection* session_bus() {
  if (!session_bus_present()) return nullptr;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  return bus;
}

std::string object_path() {
  // com.orbwright.velto → /com/orbwright/velto, as GApplication exports it.
  std::string path = "/" + std::string(app_config::kIdentifier);
  for (char& c : path)
    if (c == '.') c = '/';
  return path;
}

struct ActionTarget {
  GtkWindow* window;
  EventSink emit;
  OpenFileSink open_file;
};

// A second start's task file. Checked again: any program on the session bus
// may call Open, with any URI. The last file wins, as if opened in turn.
void on_open(GApplication*, GFile** files, gint count, gchar*, gpointer data) {
  auto* target = static_cast<ActionTarget*>(data);
  if (count < 1) return;
  gchar* path = g_file_get_path(files[count - 1]);
  if (!path) {
    gchar* uri = g_file_get_uri(files[count - 1]);
    std::fprintf(stderr, "velto: cannot open '%s': not a local file\n", uri);
    g_free(uri);
    return;
  }
  Result<std::string> checked = check_task_file(path, "/");
  g_free(path);
  if (!checked) {
    std::fprintf(stderr, "velto: %s\n", checked.error().c_str());
    return;
  }
  target->open_file(*checked);
}

// A named action whose activation runs `run` on the banner.
void add_action(GtkApplication* app, const char* name, ActionTarget* target, void (*run)(ActionTarget*)) {
  struct Bound {
    ActionTarget* target;
    void (*run)(ActionTarget*);
  };
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
        auto* bound = static_cast<Bound*>(data);
        bound->run(bound->target);
      }),
      new Bound{target, run}, [](gpointer data, GClosure*) { delete static_cast<Bound*>(data); }, GConnectFlags(0));
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
  g_object_unref(action);
}

}  // namespace

BannerInstance claim_banner_instance(const std::optional<std::string>& file) {
  BannerInstance instance;
  if (GDBusConnection* bus = session_bus()) {
    g_object_unref(bus);
    const std::string id(app_config::kIdentifier);
    GtkApplication* app = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_OPEN);
    GError* error = nullptr;
    if (g_application_register(G_APPLICATION(app), nullptr, &error)) {
      if (g_application_get_is_remote(G_APPLICATION(app))) {
        // The running banner shows itself, with the file when there is one;
        // the call must leave before we do.
        if (file) {
          GFile* handed = g_file_new_for_path(file->c_str());
          g_application_open(G_APPLICATION(app), &handed, 1, "");
          g_object_unref(handed);
          instance.handed_over = true;
        } else {
          g_application_activate(G_APPLICATION(app));
        }
        // The application object stays: this process ends right away.
        g_dbus_connection_flush_sync(g_application_get_dbus_connection(G_APPLICATION(app)), nullptr, nullptr);
        return instance;
      }
      instance.app = app;
    } else {
      std::fprintf(stderr, "velto: cannot claim %s on the session bus (%s); one banner is kept by the lock file\n",
                   id.c_str(), error->message);
      g_error_free(error);
      g_object_unref(app);
    }
  }
  instance.first = !another_banner_holds_the_lock();
  return instance;
}

void serve_banner_actions(const BannerInstance& instance, GtkWindow* window, EventSink emit, OpenFileSink open_file) {
  if (!instance.app) return;
  auto* target = new ActionTarget{window, std::move(emit), std::move(open_file)};  // lives as long as the banner
  add_action(instance.app, "next-task", target, [](ActionTarget* t) { t->emit("shortcut-next-task"); });
  add_action(instance.app, "show", target, [](ActionTarget* t) { t->emit("app-show"); });
  add_action(instance.app, "hide", target, [](ActionTarget* t) { t->emit("app-hide"); });
  add_action(instance.app, "quit", target, [](ActionTarget* t) { gtk_window_close(t->window); });
  g_signal_connect(instance.app, "activate",
                   G_CALLBACK(+[](GApplication*, gpointer data) { static_cast<ActionTarget*>(data)->emit("app-show"); }),
                   target);
  g_signal_connect(instance.app, "open", G_CALLBACK(on_open), target);
}

int send_banner_action(std::string_view action) {
  GDBusConnection* bus = session_bus();
  if (!bus) {
    std::fprintf(stderr, "velto: no session bus: --%.*s reaches a running banner only over D-Bus\n",
                 static_cast<int>(action.size()), action.data());
    return 1;
  }
  const std::string id(app_config::kIdentifier);
  const std::string name(action);
  GError* error = nullptr;
  // org.gtk.Actions, which GApplication exports; no auto-start, so a banner
  // that is not running is an error rather than a new banner.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, id.c_str(), object_path().c_str(), "org.gtk.Actions", "Activate",
      g_variant_new("(s@av@a{sv})", name.c_str(), g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
      std::fprintf(stderr, "velto: no banner is running; start it with: velto\n");
    else
      std::fprintf(stderr, "velto: the banner did not take --%s: %s\n", name.c_str(), error->message);
    g_error_free(error);
    return 1;
  }
  g_variant_unref(reply);
  return 0;
}

}  // namespace velto

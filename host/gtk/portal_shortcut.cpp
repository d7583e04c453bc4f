#include "host/gtk/portal_shortcut.h"

#include <cstdio>

namespace velto {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
constexpr char kShortcutId[] = "next-task";
constexpr char kShortcutDescription[] = "Tick the current task and show the next one";
// A session is created without asking the user, so its answer comes at once
// from a working portal; the bound keeps a hung portal from freezing the banner.
constexpr int kTimeoutMs = 5000;

std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

// Request and session objects live under the caller's unique name with ':'
// dropped and '.' turned into '_'; the token makes the last element.
std::string portal_object_path(GDBusConnection* bus, const char* kind, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/" + kind + "/" + sender + "/" + token;
}

std::string next_token() {
  static unsigned counter = 0;
  return "velto" + std::to_string(++counter);
}

// The desktop's shortcut settings name the program's shortcuts after the
// session token, and remember them under it from one run to the next.
constexpr char kSessionToken[] = "velto";

// The one shortcut, as CreateSession's option and BindShortcuts' argument take it.
GVariant* shortcut_list(const std::string& trigger) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(kShortcutDescription));
  g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  g_variant_builder_add(&shortcuts, "(s@a{sv})", kShortcutId, g_variant_builder_end(&properties));
  return g_variant_builder_end(&shortcuts);
}

// Whether a portal's results list our shortcut: a portal that answers
// success without it has bound nothing.
bool lists_next_task(GVariant* results) {
  GVariant* shortcuts = results ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
  if (!shortcuts) return false;
  bool found = false;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const char* id = nullptr;
  GVariant* properties = nullptr;
  while (!found && g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    found = g_strcmp0(id, kShortcutId) == 0;
    g_variant_unref(properties);
  }
  g_variant_unref(shortcuts);
  return found;
}

struct Answer {
  bool arrived = false;
  bool timed_out = false;
  guint32 response = 2;
  GVariant* results = nullptr;
};

void on_response(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                 gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  if (answer->arrived || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  answer->arrived = true;
  g_variant_get(parameters, "(u@a{sv})", &answer->response, &answer->results);
}

// Calls a portal method that answers through a Request object, and waits for
// that answer on a private main context.
Result<GVariant*> call_and_await(GDBusConnection* bus, const char* method, GVariant* parameters,
                                 const std::string& request_path) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Answer answer;
  // Subscribing sends its match rule ahead of the call on the same
  // connection, so the bus routes the answer to us even when it comes first.
  const guint subscription =
      g_dbus_connection_signal_subscribe(bus, kPortalName, kRequestInterface, "Response", request_path.c_str(),
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kShortcutsInterface, method, parameters,
                                                G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
                                                &error);
  if (reply) {
    g_variant_unref(reply);
    GSource* timeout = g_timeout_source_new(kTimeoutMs);
    g_source_set_callback(
        timeout, [](gpointer data) { return static_cast<Answer*>(data)->timed_out = true, G_SOURCE_REMOVE; },
        &answer, nullptr);
    g_source_attach(timeout, context);
    while (!answer.arrived && !answer.timed_out) g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);

  if (!reply) return fail(take_error(error));
  if (!answer.arrived) return fail(std::string("the portal did not answer ") + method);
  if (answer.response != 0) {
    if (answer.results) g_variant_unref(answer.results);
    return fail(std::string("the portal turned down ") + method +
                (answer.response == 1 ? " (cancelled)" : " (response " + std::to_string(answer.response) + ")"));
  }
  return answer.results;
}

GVariant* token_options(const std::string& handle_token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token.c_str()));
  return g_variant_builder_end(&options);
}

void on_activated_signal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                         gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
  const char *session = nullptr, *id = nullptr;
  g_variant_get_child(parameters, 0, "&o", &session);
  g_variant_get_child(parameters, 1, "&s", &id);
  static_cast<PortalShortcut*>(self)->on_activated(session, id);
}

// The portal's answer to BindShortcuts comes once the user has confirmed (or
// changed) the trigger, which may take a while: it is checked when it comes.
void on_bind_signal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                    gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  static_cast<PortalShortcut*>(self)->on_bind_answer(response, results);
  g_variant_unref(results);
}

}  // namespace

PortalShortcut::PortalShortcut(std::function<void()> on_activated, std::function<void(const std::string&)> on_failed)
    : on_activated_(std::move(on_activated)), on_failed_(std::move(on_failed)) {}

PortalShortcut::~PortalShortcut() {
  close();
  if (!bus_) return;
  g_dbus_connection_flush_sync(bus_, nullptr, nullptr);  // the session's Close
  g_object_unref(bus_);
}

void PortalShortcut::on_activated(const char* session, const char* shortcut_id) {
  // A match rule's arg0 compares strings only, and the session is an object
  // path: the signal is sorted out here.
  if (session_path_ == session && g_strcmp0(shortcut_id, kShortcutId) == 0 && on_activated_) on_activated_();
}

Status PortalShortcut::bind(const std::string& trigger) {
  // The same shortcut, still held by an open session: nothing to ask. A
  // BindShortcuts here could open the desktop's shortcut settings again.
  if (!session_path_.empty() && trigger == bound_trigger_) return {};
  const bool changed = !bound_trigger_.empty() && trigger != bound_trigger_;
  close();
  GError* error = nullptr;
  if (!bus_) bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus_) return fail("no session bus: " + take_error(error));

  GVariant* version = g_dbus_connection_call_sync(
      bus_, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      kTimeoutMs, nullptr, &error);
  if (!version) return fail(std::string(kNoGlobalShortcuts) + ": " + take_error(error));
  g_variant_unref(version);

  // Plasma 5.27 and 6.0 read the shortcuts only from CreateSession's options
  // and ignore BindShortcuts' list; later portals read BindShortcuts'. Both
  // are given them.
  const std::string request_token = next_token();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(request_token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(kSessionToken));
  g_variant_builder_add(&options, "{sv}", "shortcuts", shortcut_list(trigger));
  auto created = call_and_await(bus_, "CreateSession", g_variant_new("(@a{sv})", g_variant_builder_end(&options)),
                                portal_object_path(bus_, "request", request_token));
  if (!created) return fail(created.error());
  // The interface documents the handle as a string; some portals send an object path.
  const char* handle = nullptr;
  if (!g_variant_lookup(*created, "session_handle", "&s", &handle))
    g_variant_lookup(*created, "session_handle", "&o", &handle);
  // Either way it must be a path before it goes into a call.
  session_path_ =
      handle && g_variant_is_object_path(handle) ? handle : portal_object_path(bus_, "session", kSessionToken);
  bool listed = lists_next_task(*created);
  g_variant_unref(*created);

  activated_subscription_ = g_dbus_connection_signal_subscribe(
      bus_, kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_activated_signal, this, nullptr);

  // The desktop may remember the shortcut from an earlier run (under the
  // session token): then it is bound, with the keys the user may have
  // changed since in the desktop's settings.
  if (!listed) {
    const std::string list_token = next_token();
    auto list = call_and_await(bus_, "ListShortcuts",
                               g_variant_new("(o@a{sv})", session_path_.c_str(), token_options(list_token)),
                               portal_object_path(bus_, "request", list_token));
    listed = list && lists_next_task(*list);
    if (list) g_variant_unref(*list);
  }
  if (listed && !changed) {
    bound_trigger_ = trigger;
    return {};
  }

  const std::string bind_token = next_token();
  const std::string bind_request = portal_object_path(bus_, "request", bind_token);
  bind_subscription_ = g_dbus_connection_signal_subscribe(bus_, kPortalName, kRequestInterface, "Response",
                                                          bind_request.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                          on_bind_signal, this, nullptr);
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, kPortalName, kPortalPath, kShortcutsInterface, "BindShortcuts",
      g_variant_new("(o@a(sa{sv})s@a{sv})", session_path_.c_str(), shortcut_list(trigger), "",
                    token_options(bind_token)),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
  if (!reply) {
    const std::string reason = take_error(error);
    close();
    return fail("the portal turned down BindShortcuts: " + reason);
  }
  g_variant_unref(reply);
  bound_trigger_ = trigger;
  return {};
}

void PortalShortcut::on_bind_answer(guint32 response, GVariant* results) {
  if (bind_subscription_) g_dbus_connection_signal_unsubscribe(bus_, bind_subscription_);
  bind_subscription_ = 0;
  if (response == 0 && lists_next_task(results)) return;
  // The session is of no use without the shortcut; the next bind starts afresh.
  bound_trigger_.clear();
  if (on_failed_)
    on_failed_(response == 1   ? "the desktop's dialog was cancelled"
               : response == 0 ? "the desktop did not bind it"
                               : "the desktop refused it");
}

void PortalShortcut::close() {
  if (!bus_) return;
  if (activated_subscription_) g_dbus_connection_signal_unsubscribe(bus_, activated_subscription_);
  if (bind_subscription_) g_dbus_connection_signal_unsubscribe(bus_, bind_subscription_);
  activated_subscription_ = bind_subscription_ = 0;
  if (session_path_.empty()) return;
  // Messages on one connection arrive in order, so a new session created
  // right after this never races the old one's end.
  g_dbus_connection_call(bus_, kPortalName, session_path_.c_str(), kSessionInterface, "Close", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr, nullptr);
  session_path_.clear();
}

}  // namespace velto

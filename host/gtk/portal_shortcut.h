// The "next task" shortcut through the desktop portal's GlobalShortcuts
// interface. On Wayland no program may grab keys for itself: the desktop
// binds the shortcut on the program's behalf and signals its presses.
#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

#include "base/result.h"

namespace velto {

// The start of bind()'s error when the desktop has no global shortcuts at all.
inline constexpr char kNoGlobalShortcuts[] = "the desktop portal offers no GlobalShortcuts";

}  // namespace velto

namespace velto {

class PortalShortcut {
 public:
  // `on_activated` runs on the main thread for each press of the shortcut;
  // `on_failed`, with the reason, when the desktop's late answer to a binding
  // turns out not to bind it.
  PortalShortcut(std::function<void()> on_activated, std::function<void(const std::string&)> on_failed);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

  // Binds `trigger` (the XDG shortcuts syntax, "CTRL+ALT+n") as the one
  // shortcut, in a new portal session in place of any earlier one: a portal
  // binds shortcuts only once per session. The desktop remembers the
  // shortcut from run to run, and asking it to bind again may open its
  // shortcut settings, so it is asked only when it does not list the
  // shortcut or the trigger differs from the one bound before. Fails,
  // binding nothing, when the session bus has no portal offering
  // GlobalShortcuts or the portal refuses the session or the binding. The
  // desktop may ask the user to confirm or change the trigger; its answer
  // comes after this returns and goes to `on_failed` when it binds nothing.
  Status bind(const std::string& trigger);

  // Ends the session: the shortcut stops firing for this program.
  void close();

  // Called for each Activated signal of the portal.
  void on_activated(const char* session, const char* shortcut_id);
  // Called with the portal's answer to BindShortcuts.
  void on_bind_answer(guint32 response, GVariant* results);

 private:
  std::function<void()> on_activated_;
  std::function<void(const std::string&)> on_failed_;
  std::string bound_trigger_;  // the trigger last bound, kept across close()
  GDBusConnection* bus_ = nullptr;
  std::string session_path_;
  guint activated_subscription_ = 0;
  guint bind_subscription_ = 0;
};

}  // namespace velto

// The "next task" shortcut through the desktop portal's GlobalShortcuts
// interface. On Wayland no program may grab keys for itself: the desktop
// binds the shortcut on the program's behalf and signals its presses.
#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

#include "base/result.h"

namespace velto {

class PortalShortcut {
 public:
  // `on_activated` runs on the main thread for each press of the shortcut.
  explicit PortalShortcut(std::function<void()> on_activated);
  ~PortalShortcut();
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

  // Binds `trigger` (the XDG shortcuts syntax, "CTRL+ALT+n") as the one
  // shortcut, in a new portal session in place of any earlier one: a portal
  // binds shortcuts only once per session. Fails, binding nothing, when the
  // session bus has no portal offering GlobalShortcuts or the portal refuses
  // the session or the binding. The desktop may ask the user to confirm or
  // change the trigger; an answer that comes after this returns is logged.
  Status bind(const std::string& trigger);

  // Ends the session: the desktop forgets its shortcut.
  void close();

  // Called for each Activated signal of the portal.
  void on_activated(const char* session, const char* shortcut_id);

 private:
  std::function<void()> on_activated_;
  GDBusConnection* bus_ = nullptr;
  std::string session_path_;
  guint activated_subscription_ = 0;
  guint bind_subscription_ = 0;
};

}  // namespace velto

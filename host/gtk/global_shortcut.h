// The system-wide "next task" shortcut: on a Wayland session bound by the
// desktop portal, on an X11 session grabbed on the root window through
// keybinder.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "host/gtk/portal_shortcut.h"
#include "host/shell.h"

namespace velto {

class GlobalShortcut {
 public:
  // Call once, after gtk_init. A press of a registered shortcut sends
  // "shortcut-next-task" through `emit`.
  explicit GlobalShortcut(EventSink emit);
  ~GlobalShortcut();
  GlobalShortcut(const GlobalShortcut&) = delete;
  GlobalShortcut& operator=(const GlobalShortcut&) = delete;

  // false, registering nothing, when `accelerator` does not parse; an error
  // text when the desktop refuses it (another program holds the keys, or a
  // Wayland session has no portal for global shortcuts), in words for the
  // user that name the way that still works.
  Result<bool> register_next_task(const std::string& accelerator);
  Status unregister_all();

  // Called by the key grab on each press; a key held down (auto-repeat) counts once.
  void on_press();

 private:
  Result<bool> try_register(const std::string& accelerator);
  // Records the outcome (host/shortcuts.h); a change sends
  // "shortcut-status", so the settings show it even when the desktop's
  // answer comes late.
  void report(const Status& outcome);

  EventSink emit_;
  bool wayland_session_;
  PortalShortcut portal_;
  std::vector<std::string> bound_;  // GTK accelerator strings we hold
};

}  // namespace velto

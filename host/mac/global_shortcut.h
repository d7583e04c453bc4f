// The system-wide "next task" shortcut: a Carbon hot key, which needs no
// accessibility permission and reaches us while any application has focus.
#pragma once

#include <string>

#include "base/result.h"
#include "host/mac/sdk.h"
#include "host/shell.h"

namespace velto {

class GlobalShortcut {
 public:
  // A press of the registered shortcut sends "shortcut-next-task" through
  // `emit`. Call on the main thread, once the application exists.
  explicit GlobalShortcut(EventSink emit);
  ~GlobalShortcut();
  GlobalShortcut(const GlobalShortcut&) = delete;
  GlobalShortcut& operator=(const GlobalShortcut&) = delete;

  // false, registering nothing, when `accelerator` does not parse; an error
  // text when the system refuses it (another program holds the keys). Every
  // outcome is recorded for the settings (host/shortcuts.h).
  Result<bool> register_next_task(const std::string& accelerator);
  Status unregister_all();

  // Called by the event handler on each press. Carbon sends no repeats for a
  // held hot key, so a press is one event.
  void on_press();

 private:
  Result<bool> try_register(const std::string& accelerator);

  EventSink emit_;
  EventHandlerRef handler_ = nullptr;
  EventHotKeyRef hot_key_ = nullptr;
};

}  // namespace velto

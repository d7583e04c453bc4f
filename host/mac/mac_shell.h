// The Shell interface on macOS: the window commands and the global shortcut.
#pragma once

#include "host/mac/global_shortcut.h"
#include "host/mac/sdk.h"
#include "host/shell.h"

namespace velto {

class MacShell : public Shell {
 public:
  MacShell(NSPanel* panel, EventSink emit) : panel_(panel), shortcut_(std::move(emit)) {}

  Status show_banner() override;
  Status hide_banner() override;
  Result<std::vector<MonitorInfo>> get_monitors() override;
  Status move_to_monitor(uint64_t monitor_index) override;

  Status unregister_all_shortcuts() override;
  Result<bool> register_next_task_shortcut(const std::string& accelerator) override;

 private:
  NSPanel* panel_;
  GlobalShortcut shortcut_;
};

// Shows the panel above other windows and gives it the keyboard. A
// non-activating panel takes key status without bringing the application
// forward, so the window under it keeps its place in the stack.
void show_and_focus(NSPanel* panel);

}  // namespace velto

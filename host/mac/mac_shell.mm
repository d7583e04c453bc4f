#include "host/mac/mac_shell.h"

#include "host/mac/displays.h"
#include "host/window_placement.h"

namespace velto {

void show_and_focus(NSPanel* panel) { [panel makeKeyAndOrderFront:nil]; }

// AppKit's show, hide and key calls cannot fail; the error prefixes of the
// commands have nothing to carry here.
Status MacShell::show_banner() {
  show_and_focus(panel_);
  return {};
}

Status MacShell::hide_banner() {
  [panel_ orderOut:nil];
  return {};
}

Result<std::vector<MonitorInfo>> MacShell::get_monitors() { return list_monitors(); }

Status MacShell::move_to_monitor(uint64_t monitor_index) {
  auto monitors = list_monitors();
  if (!monitors) return fail(monitors.error());
  if (monitor_index >= monitors->size()) return fail("bad monitor index");
  const MonitorInfo& display = (*monitors)[monitor_index];
  PhysicalRect frame = window_physical_frame(panel_);
  frame.x = centred_left_edge(display, frame.width);
  frame.y = display.y;
  set_window_physical_frame(panel_, frame);
  return {};
}

Status MacShell::unregister_all_shortcuts() { return shortcut_.unregister_all(); }

Result<bool> MacShell::register_next_task_shortcut(const std::string& accelerator) {
  return shortcut_.register_next_task(accelerator);
}

}  // namespace velto

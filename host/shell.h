// The desktop side of the host: the window, the displays and the global
// shortcut. host/gtk implements it on Linux; a macOS backend will implement
// the same interface. velto-headless runs without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"

namespace velto {

// One display, in physical pixels.
struct MonitorInfo {
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  double scale_factor = 1.0;
};

// Sends an event ("file-changed", "shortcut-next-task") with a null payload to
// the page. Safe to call from any thread.
using EventSink = std::function<void(const char* event)>;

class Shell {
 public:
  virtual ~Shell() = default;

  // The window commands, with their own error texts ("show: ", "bad monitor index", ...).
  virtual Status show_banner() = 0;
  virtual Status hide_banner() = 0;
  virtual Result<std::vector<MonitorInfo>> get_monitors() = 0;
  virtual Status move_to_monitor(uint64_t monitor_index) = 0;

  // The global-shortcut service. Removes every shortcut this program registered.
  virtual Status unregister_all_shortcuts() = 0;
  // Registers `accelerator` as the "next task" shortcut, whose press sends
  // "shortcut-next-task". Returns false, registering nothing, when the text
  // does not parse; an error text when the system refuses it.
  virtual Result<bool> register_next_task_shortcut(const std::string& accelerator) = 0;
};

}  // namespace velto

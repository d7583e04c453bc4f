// The Shell interface on GTK: the window commands and the global shortcut.
#pragma once

#include <vector>

#include <gtk/gtk.h>

#include "host/gtk/global_shortcut.h"
#include "host/shell.h"

namespace velto {

class GtkShell : public Shell {
 public:
  GtkShell(GtkWindow* window, EventSink emit) : window_(window), shortcut_(std::move(emit)) {}

  Status show_banner() override;
  Status hide_banner() override;
  Result<std::vector<MonitorInfo>> get_monitors() override;
  Status move_to_monitor(uint64_t monitor_index) override;

  Status unregister_all_shortcuts() override;
  Result<bool> register_next_task_shortcut(const std::string& accelerator) override;

  GtkWindow* window() const { return window_; }

 private:
  GtkWindow* window_;
  GlobalShortcut shortcut_;
};

// Window size and position in physical pixels, for the commands and the page's
// window services alike.
struct PhysicalSize {
  int32_t width;
  int32_t height;
};
struct PhysicalPoint {
  int32_t x;
  int32_t y;
};
PhysicalSize window_outer_size(GtkWindow* window);
PhysicalPoint window_outer_position(GtkWindow* window);
void set_window_size(GtkWindow* window, int32_t width, int32_t height);
void set_window_position(GtkWindow* window, int32_t x, int32_t y);
// Only `rects` (logical pixels, window coordinates) take the pointer; an
// empty list gives the whole window back.
void set_window_input_region(GtkWindow* window, const std::vector<GdkRectangle>& rects);

}  // namespace velto

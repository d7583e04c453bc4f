// The transparent window set-up walks the window's native view tree and hides
// every blur/vibrancy backing it finds. The walk is written once, here, over
// this small interface; each platform backend adapts its own views to it
// (NSView on macOS, the GtkWidget tree on Linux, a fake tree in the tests).
#pragma once

#include <cstddef>

namespace velto {

class ViewTree {
 public:
  using View = void*;

  virtual ~ViewTree() = default;
  // A view that paints a blur or vibrancy material behind its content.
  virtual bool is_visual_effect_view(View view) = 0;
  virtual void set_hidden(View view) = 0;
  virtual std::size_t subview_count(View view) = 0;
  virtual View subview_at(View view, std::size_t index) = 0;
};

// Hides `view` if it is a visual-effect view, then visits its subviews in
// order; the subviews of a view that was just hidden are visited too.
void hide_visual_effect_views(ViewTree& tree, ViewTree::View view);

}  // namespace velto

#include "host/mac/transparent_window.h"

#include "host/view_tree.h"

namespace velto {
namespace {

// The NSView tree seen through ViewTree, whose walk is tested on Linux.
class AppKitViewTree : public ViewTree {
 public:
  bool is_visual_effect_view(View view) override { return [ns(view) isKindOfClass:[NSVisualEffectView class]]; }
  void set_hidden(View view) override { ns(view).hidden = YES; }
  std::size_t subview_count(View view) override { return ns(view).subviews.count; }
  View subview_at(View view, std::size_t index) override {
    return (__bridge void*)[ns(view).subviews objectAtIndex:index];
  }

 private:
  static NSView* ns(View view) { return (__bridge NSView*)view; }
};

}  // namespace

void configure_transparent_window(NSWindow* window) {
  if (!window) return;
  NSColor* clear = NSColor.clearColor;
  window.backgroundColor = clear;
  window.opaque = NO;
  window.hasShadow = NO;
  NSView* content = window.contentView;
  if (!content) return;
  content.wantsLayer = YES;
  content.layer.backgroundColor = clear.CGColor;
  content.layer.opaque = NO;
  AppKitViewTree tree;
  hide_visual_effect_views(tree, (__bridge void*)content);
  if (NSView* frame_view = content.superview) hide_visual_effect_views(tree, (__bridge void*)frame_view);
}

}  // namespace velto

/*
 * Walks the tree depth first through the interface alone, treating a null view as an empty branch.
 */
#include "host/view_tree.h"

namespace velto {

void hide_visual_effect_views(ViewTree& tree, ViewTree::View view) {
  if (view == nullptr) return;
  if (tree.is_visual_effect_view(view)) tree.set_hidden(view);
  const std::size_t count = tree.subview_count(view);
  for (std::size_t i = 0; i < count; ++i) hide_visual_effect_views(tree, tree.subview_at(view, i));
}

}  // namespace velto

/*
 * Checks the walk on small trees of stack objects. The fake tree notes each view's name as it is
 * examined and sets a flag on those hidden, so the tests can compare both the visiting order and
 * the exact set of hidden views.
 */
#include "host/view_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

struct FakeView {
  std::string name;
  bool visual_effect = false;
  std::vector<FakeView*> subviews;
  bool hidden = false;
};

class FakeTree : public ViewTree {
 public:
  std::vector<std::string> visited;

  bool is_visual_effect_view(View v) override {
    // The walk asks this once per view, before going into its subviews, so the list is the
    // visiting order.
    visited.push_back(as(v)->name);
    return as(v)->visual_effect;
  }
  void set_hidden(View v) override { as(v)->hidden = true; }
  std::size_t subview_count(View v) override { return as(v)->subviews.size(); }
  // at() throws on a bad index, so a walk past the reported count fails the test.
  View subview_at(View v, std::size_t i) override { return as(v)->subviews.at(i); }

 private:
  static FakeView* as(View v) { return static_cast<FakeView*>(v); }
};

TEST(HideVisualEffectViews, HidesEveryEffectViewAtAnyDepthAndNothingElse) {
  // frame
  // ├── content
  // │   ├── blur (effect)
  // │   │   └── inner-blur (effect)   <- under a hidden view: still visited
  // │   └── web
  // └── title-blur (effect)
  FakeView inner_blur{"inner-blur", true, {}};
  // Children are built before their parents, which store their addresses.
  FakeView blur{"blur", true, {&inner_blur}};
  FakeView web{"web", false, {}};
  FakeView content{"content", false, {&blur, &web}};
  FakeView title_blur{"title-blur", true, {}};
  FakeView frame{"frame", false, {&content, &title_blur}};

  FakeTree tree;
  hide_visual_effect_views(tree, &frame);

  EXPECT_TRUE(blur.hidden);
  EXPECT_TRUE(inner_blur.hidden);
  EXPECT_TRUE(title_blur.hidden);
  EXPECT_FALSE(frame.hidden);
  EXPECT_FALSE(content.hidden);
  EXPECT_FALSE(web.hidden);
  // Depth first, subviews in their list order.
  EXPECT_EQ(tree.visited,
            (std::vector<std::string>{"frame", "content", "blur", "inner-blur", "web", "title-blur"}));
}

TEST(HideVisualEffectViews, TreeWithoutEffectViewsIsLeftAlone) {
  FakeView web{"web", false, {}};
  FakeView window{"window", false, {&web}};
  FakeTree tree;
  hide_visual_effect_views(tree, &window);
  // Must add nothing to `visited`; the fake would dereference the null pointer if asked about it.
  hide_visual_effect_views(tree, nullptr);
  EXPECT_FALSE(window.hidden);
  EXPECT_FALSE(web.hidden);
  EXPECT_EQ(tree.visited, (std::vector<std::string>{"window", "web"}));
}

}  // namespace
}  // namespace velto

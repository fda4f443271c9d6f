// The view tree: autoresizing, order, coordinates, hit testing, constraints
// and what happens with frames that cannot be drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/StackView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/CapturingLogSink.h"

namespace quorlane::ui {
namespace {

using namespace autoresizing;

struct ResizeCase {
  const char* name;
  AutoresizingMask mask;
  Rect before;  // in a 300 x 200 superview
  Rect after;   // once the superview is 400 x 260
};

// Each row starts from a fresh 300 x 200 parent that grows to 400 x 260, so there are 100 extra
// points across and 60 down. Each axis's change goes to its flexible parts in proportion to their
// current sizes. In the vertical row, top margin 50 and height 150 share 60 as 15 and 45, which
// gives y 65 and height 195. In the first flexible-left-margin row, the right margin of 35 and the
// width are fixed, so the left margin takes all 100 and x goes from 205 to 305.
TEST(ViewAutoresizing, SpreadsTheChangeOverFlexibleParts) {
  const ResizeCase cases[] = {
      {"fixed keeps its left edge and size", None, {10, 20, 50, 40}, {10, 20, 50, 40}},
      {"flexible left margin keeps the right distance", FlexibleLeftMargin, {205, 0, 60, 30}, {305, 0, 60, 30}},
      {"flexible width stretches", FlexibleWidth, {10, 0, 280, 30}, {10, 0, 380, 30}},
      {"both margins keep it centred", FlexibleLeftMargin | FlexibleRightMargin, {100, 0, 100, 30}, {150, 0, 100, 30}},
      // Width 100 and right margin 100 share the 100 points half and half.
      {"width and right margin in proportion", FlexibleWidth | FlexibleRightMargin, {100, 0, 100, 30}, {100, 0, 150, 30}},
      // Left margin 0 and width 300: the whole change goes to the width.
      {"zero margin takes no share", FlexibleLeftMargin | FlexibleWidth, {0, 0, 300, 30}, {0, 0, 400, 30}},
      // All flexible parts are zero: the change is shared evenly.
      {"all zero parts share evenly", FlexibleLeftMargin | FlexibleWidth, {0, 0, 0, 30}, {50, 0, 50, 30}},
      {"vertical axis follows the same rule", FlexibleTopMargin | FlexibleHeight, {0, 50, 10, 150}, {0, 65, 10, 195}},
  };
  // A new parent and child for every row, so no frame or mask carries over from an earlier case.
  for (const auto& c : cases) {
    auto parent = std::make_shared<View>(Rect{0, 0, 300, 200});
    auto child = std::make_shared<View>(c.before);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    // The test relies on the parent's own setFrame resizing its subviews; no separate layout call
    // is made.
    parent->setFrame({0, 0, 400, 260});
    EXPECT_EQ(child->frame(), c.after) << c.name;
  }
}

// With subview resizing off, a child marked flexible-width keeps its 300-point width while the
// parent grows to 500.
TEST(ViewAutoresizing, OffWhenTheSuperviewDoesNotResizeSubviews) {
  auto parent = std::make_shared<View>(Rect{0, 0, 300, 200});
  parent->setAutoresizesSubviews(false);
  auto child = std::make_shared<View>(Rect{0, 0, 300, 10});
  child->setAutoresizingMask(FlexibleWidth);
  parent->addSubview(child);
  parent->setFrame({0, 0, 500, 200});
  EXPECT_EQ(child->width(), 300);
}

TEST(ViewTree, KeepsOrderAndFindsTags) {
  auto root = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  root->addSubview(a);
  root->addSubview(b);
  // c goes directly before b, so the order becomes a, c, b, and c sits at index 1.
  root->insertSubviewBelow(c, b.get());
  ASSERT_EQ(root->subviews().size(), 3u);
  EXPECT_EQ(root->subviews()[1], c);
  // The last subview is the frontmost, so the order becomes c, b, a.
  root->bringSubviewToFront(a.get());
  EXPECT_EQ(root->subviews().back(), a);
  // Moving a view between parents leaves it in one place only.
  auto other = std::make_shared<View>();
  // Adding c to another parent takes it out of root first, so root is left with b and a.
  other->addSubview(c);
  EXPECT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(c->superview(), other.get());
  b->setTag(7);
  auto deep = std::make_shared<View>();
  deep->setTag(9);
  b->addSubview(deep);
  // The tag lookup searches below direct children: deep hangs under b, yet root still finds it. An
  // unknown tag gives nullptr.
  EXPECT_EQ(root->viewWithTag(9), deep.get());
  EXPECT_EQ(root->viewWithTag(42), nullptr);
  // A view cannot become its own ancestor.
  deep->addSubview(root);
  EXPECT_EQ(root->superview(), nullptr);
}

// In every build type, not only with assertions on.
TEST(ViewThreadDeathTest, AViewOrAScreenTouchedOrReleasedOffTheMainThreadStopsTheProgram) {
  // The threadsafe style re-runs the test binary for each death check, which suits a test that
  // starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The checks compare against the main thread, so the test itself has to run on it.
  ASSERT_TRUE(RunLoop::isMainThread());
  // Both creating and changing a view on a worker thread must end the process with this message.
  EXPECT_DEATH(std::thread([] { View().setFrame({0, 0, 10, 10}); }).join(), "a view used off the main thread");
  auto screen = std::make_shared<ViewController>();
  // The lambda owns the only reference to the controller, so reset() destroys it on the worker
  // thread; releasing it there must also stop the program.
  EXPECT_DEATH(std::thread([last = std::move(screen)]() mutable { last.reset(); }).join(),
               "a screen used off the main thread");
}

TEST(ViewTree, ReleasedSuperviewLeavesNoDanglingLink) {
  auto child = std::make_shared<View>();
  {
    auto parent = std::make_shared<View>();
    parent->addSubview(child);
  }
  // The parent is destroyed at the end of the scope while the child lives on through its own
  // pointer, so superview() must read null.
  EXPECT_EQ(child->superview(), nullptr);
}

TEST(ViewGeometry, ConvertsThroughScrolledAndScaledAncestors) {
  auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
  auto scroller = std::make_shared<View>(Rect{10, 100, 200, 200});
  scroller->setBounds({0, 50, 200, 200});  // scrolled down by 50
  auto inner = std::make_shared<View>(Rect{20, 60, 40, 40});
  window->addSubview(scroller);
  scroller->addSubview(inner);
  // inner sits at (20, 60) in scroller's bounds, whose origin is (0, 50). That is (20, 10) inside
  // scroller's frame; adding scroller's origin (10, 100) gives (30, 110) in the window, which
  // nullptr stands for.
  EXPECT_EQ(inner->convertRectToView(inner->bounds(), nullptr), Rect(30, 110, 40, 40));
  EXPECT_EQ(inner->convertPointFromView({30, 110}, nullptr), Point(0, 0));
  // Scaling keeps the centre: inner's centre stays at (40, 80) and its 40-point sides become 80,
  // so the frame is (0, 40, 80, 80). The point (40, 40) lies 20 from the bounds centre on each
  // axis, which becomes 40 after scaling. That gives (80, 120) in scroller's bounds, then (80, 70)
  // after the 50-point scroll, then (90, 170) in the window.
  inner->setTransform(AffineTransform::scale(2, 2));
  EXPECT_EQ(inner->frame(), Rect(0, 40, 80, 80));
  EXPECT_EQ(inner->convertPointToView({40, 40}, nullptr), Point(90, 170));
}

TEST(ViewHitTesting, SkipsHiddenTransparentAndInertViews) {
  auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
  auto back = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto front = std::make_shared<View>(Rect{0, 0, 50, 50});
  window->addSubview(back);
  window->addSubview(front);
  // front was added last, so it is on top and wins where it overlaps back.
  EXPECT_EQ(window->hitTest({10, 10}), front);
  front->setHidden(true);
  EXPECT_EQ(window->hitTest({10, 10}), back);
  front->setHidden(false);
  // An alpha as small as 0.005 already counts as transparent for hit testing.
  front->setAlpha(0.005);
  EXPECT_EQ(window->hitTest({10, 10}), back);
  front->setAlpha(1);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(window->hitTest({10, 10}), back);
  // Labels take no touches unless asked to.
  auto label = std::make_shared<Label>(Rect{60, 60, 30, 30});
  window->addSubview(label);
  // A Label in its default state is skipped, so the point falls through to back.
  EXPECT_EQ(window->hitTest({70, 70}), back);
  // A subview outside its parent's bounds cannot be hit.
  auto outside = std::make_shared<View>(Rect{60, 60, 30, 30});
  front->setUserInteractionEnabled(true);
  // outside's (60, 60) origin lies beyond front's 50 x 50 bounds, so (70, 70) misses front and its
  // subviews even with interaction enabled again.
  front->addSubview(outside);
  EXPECT_EQ(window->hitTest({70, 70}), back);
}

TEST(ViewBadInput, RefusesNonFiniteAndClampsNegativeSizes) {
  auto log = test::CapturingLogSink::install();
  auto view = std::make_shared<View>(Rect{1, 2, 3, 4});
  double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN width rejects the whole frame and keeps the old one.
  view->setFrame({0, 0, nan, 10});
  EXPECT_EQ(view->frame(), Rect(1, 2, 3, 4));
  // A negative width is clamped to 0, while the rest of the frame is still applied.
  view->setFrame({0, 0, -5, 10});
  EXPECT_EQ(view->frame(), Rect(0, 0, 0, 10));
  view->setAlpha(nan);
  EXPECT_EQ(view->alpha(), 1);
  // The NaN frame, the negative width and the NaN alpha each log at least one message.
  EXPECT_GE(log->messages().size(), 3u);
}

TEST(ViewConstraints, PinsToTheSafeAreaAndFollowsSiblings) {
  auto window = std::make_shared<Window>(Rect{0, 0, 375, 812});
  window->setWindowSafeAreaInsets({44, 0, 34, 0});
  auto content = std::make_shared<View>();
  // Turned off, so the view's place comes only from the anchors activated below.
  content->setTranslatesAutoresizingMaskIntoConstraints(false);
  window->addSubview(content);
  auto guide = window->safeAreaLayoutGuide();
  auto a = content->anchors();
  LayoutConstraint::activateConstraints({
      a.topAnchor().constraintEqualToAnchor(guide.topAnchor()),
      a.bottomAnchor().constraintEqualToAnchor(guide.bottomAnchor()),
      a.leadingAnchor().constraintEqualToAnchor(guide.leadingAnchor()),
      a.trailingAnchor().constraintEqualToAnchor(guide.trailingAnchor()),
  });
  auto below = std::make_shared<View>();
  below->setTranslatesAutoresizingMaskIntoConstraints(false);
  window->addSubview(below);
  auto b = below->anchors();
  LayoutConstraint::activateConstraints({
      b.topAnchor().constraintEqualToAnchor(a.topAnchor(), 10),
      b.leftAnchor().constraintEqualToAnchor(a.leftAnchor(), 20),
      b.widthAnchor().constraintEqualToConstant(100),
      b.heightAnchor().constraintEqualToConstant(30),
  });
  // Constraints take effect only when the tree is laid out. The window is 812 tall with insets 44
  // and 34, so content spans 44 to 778, a height of 734. below sits 10 under content's top (54)
  // and 20 from its left.
  window->layoutTree();
  EXPECT_EQ(content->frame(), Rect(0, 44, 375, 734));
  EXPECT_EQ(below->frame(), Rect(20, 54, 100, 30));
}

// A hidden arranged subview takes no space and adds no spacing. So one fills 0 to 20, two starts
// after 10 spacing at 30, and the stack's natural height is 20 + 10 + 30 = 60. Arranged views
// stretch to the stack's 200 width.
TEST(StackViewLayout, StacksAtNaturalHeightsWithSpacing) {
  auto stack = std::make_shared<StackView>(Rect{0, 0, 200, 300});
  stack->setSpacing(10);
  auto one = std::make_shared<View>(Rect{0, 0, 50, 20});
  auto two = std::make_shared<View>(Rect{0, 0, 50, 30});
  auto hidden = std::make_shared<View>(Rect{0, 0, 50, 30});
  hidden->setHidden(true);
  stack->addArrangedSubview(one);
  stack->addArrangedSubview(hidden);
  stack->addArrangedSubview(two);
  stack->layoutIfNeeded();
  EXPECT_EQ(one->frame(), Rect(0, 0, 200, 20));
  EXPECT_EQ(two->frame(), Rect(0, 30, 200, 30));
  EXPECT_EQ(stack->intrinsicContentSize().height, 60);
}

}  // namespace
}  // namespace quorlane::ui

namespace quorlane::ui {
namespace {

TEST(ViewFrameAccessors, MoveOrResizeOneAspect) {
  struct Case {
    const char* name;
    void (*apply)(View&);
    Rect expected;
  };
  // Each row starts from (10, 20, 30, 40). setRight(100) gives x 100 - 30 = 70, setBottom(100)
  // gives y 100 - 40 = 60, and setCenterX(0) gives x 0 - 15 = -15.
  const Case cases[] = {
      {"left moves", [](View& v) { v.setLeft(5); }, {5, 20, 30, 40}},
      {"right moves the right edge", [](View& v) { v.setRight(100); }, {70, 20, 30, 40}},
      {"bottom moves the bottom edge", [](View& v) { v.setBottom(100); }, {10, 60, 30, 40}},
      {"centre x moves", [](View& v) { v.setCenterX(0); }, {-15, 20, 30, 40}},
      {"width keeps the origin", [](View& v) { v.setWidth(50); }, {10, 20, 50, 40}},
      {"size keeps the origin", [](View& v) { v.setSize({1, 2}); }, {10, 20, 1, 2}},
  };
  for (auto& c : cases) {
    View v(Rect{10, 20, 30, 40});
    c.apply(v);
    EXPECT_EQ(v.frame(), c.expected) << c.name;
  }
  auto outer = std::make_shared<View>(Rect{100, 100, 50, 50});
  auto inner = std::make_shared<View>(Rect{5, 5, 10, 10});
  outer->addSubview(inner);
  outer->setBounds({0, 30, 50, 50});  // scrolling does not count
  // inner's origin (5, 5) plus outer's (100, 100) plus the point (1, 1) gives (106, 106); outer's
  // bounds offset of 30 is not added.
  EXPECT_EQ(inner->clientToScreen({1, 1}), Point(106, 106));
  outer->removeAllSubviews();
  EXPECT_TRUE(outer->subviews().empty());
}

}  // namespace
}  // namespace quorlane::ui

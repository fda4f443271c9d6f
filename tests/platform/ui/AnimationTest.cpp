// Block and named animations on the Clock: model values at once, completions
// after the duration, and the finished flag when a later animation takes over.

#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {
namespace {

class AnimationTest : public UiFixture {
 protected:
  // Each test animates this one 100x100 view, which is already in the fixture's window.
  std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 100, 100});
  void SetUp() override { driver.window().addSubview(view); }
};

TEST_F(AnimationTest, ModelChangesAtOnceAndScreenFollows) {
  std::vector<bool> done;
  View::animateWithDuration(0.3, [&] { view->setFrame({100, 0, 100, 100}); }, [&](bool f) { done.push_back(f); });
  EXPECT_EQ(view->frame().x(), 100);
  // The model frame jumps to the target at once, while the presentation frame still starts from
  // the old x of 0.
  EXPECT_EQ(view->presentationFrame().x(), 0);
  driver.advance(0.15);
  EXPECT_GT(view->presentationFrame().x(), 0);
  EXPECT_LT(view->presentationFrame().x(), 100);
  EXPECT_TRUE(done.empty());
  driver.advance(0.15);
  // The completion runs only after the full 0.3 s, with true, and by then the screen value has
  // reached the target.
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_EQ(view->presentationFrame().x(), 100);
}

TEST_F(AnimationTest, InterruptedAnimationFinishesFalseAtItsOwnTime) {
  std::vector<std::pair<int, bool>> done;
  View::animateWithDuration(0.3, [&] { view->setAlpha(0); }, [&](bool f) { done.push_back({1, f}); });
  driver.advance(0.1);
  View::animateWithDuration(0.3, [&] { view->setAlpha(1); }, [&](bool f) { done.push_back({2, f}); });
  // Another property on the same view does not interrupt anything.
  View::animateWithDuration(0.1, [&] { view->setFrame({5, 5, 10, 10}); }, [&](bool f) { done.push_back({3, f}); });
  // This moves to t = 0.3. Animation 3 ended at 0.2, and animation 1 reaches its own end at 0.3
  // but reports false because animation 2 took over alpha at 0.1.
  driver.advance(0.2);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0], std::make_pair(3, true));
  EXPECT_EQ(done[1], std::make_pair(1, false));
  driver.advance(0.1);
  ASSERT_EQ(done.size(), 3u);
  // Animation 2 started at 0.1, so it finishes at 0.4 with true.
  EXPECT_EQ(done[2], std::make_pair(2, true));
}

TEST_F(AnimationTest, PlainChangesDoNotInterruptARunningAnimation) {
  std::vector<bool> done;
  View::animateWithDuration(0.3, [&] { view->setFrame({100, 0, 100, 100}); }, [&](bool f) { done.push_back(f); });
  driver.advance(0.1);
  // A layout pass setting the frame again, outside any animation block.
  view->setFrame({100, 0, 100, 100});
  driver.advance(0.2);
  EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(AnimationTest, EmptyBlocksAndDisabledAnimationsCompleteOnTheNextTurn) {
  int calls = 0;
  // A finished completion adds 1 and an unfinished one adds 100, so a total of 2 means both
  // reported true.
  View::animateWithDuration(0.3, [] {}, [&](bool f) { calls += f ? 1 : 100; });
  View::performWithoutAnimation([&] {
    View::animateWithDuration(0.5, [&] { view->setAlpha(0.5); }, [&](bool f) { calls += f ? 1 : 100; });
  });
  EXPECT_EQ(calls, 0);  // never from inside the call
  driver.runUntilIdle();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(view->hasRunningAnimations());
}

TEST_F(AnimationTest, NamedAnimationsUseTheirDuration) {
  View::beginAnimations("SplitViewController.Rotate");
  View::setAnimationDuration(0.5);
  view->setFrame({0, 0, 200, 100});
  View::commitAnimations();
  // The width changes at commit, while the animation keeps running for the set 0.5 s.
  EXPECT_EQ(view->width(), 200);
  driver.advance(0.4);
  EXPECT_TRUE(view->hasRunningAnimations());
  driver.advance(0.1);
  EXPECT_FALSE(view->hasRunningAnimations());
}

TEST_F(AnimationTest, ImmediateModeSkipsTheWait) {
  Animator::shared().setCompletesImmediately(true);
  bool finished = false;
  View::animateWithDuration(10, [&] { view->setAlpha(0.2); }, [&](bool f) { finished = f; });
  driver.runUntilIdle();
  // The Animator is shared, so the mode is switched off again and later tests run with real
  // durations.
  Animator::shared().setCompletesImmediately(false);
  EXPECT_TRUE(finished);
  EXPECT_EQ(view->presentationAlpha(), 0.2);
}

TEST_F(AnimationTest, SpinnerTurnsOnTheClock) {
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  view->addSubview(spinner);
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  driver.advance(0.5);
  EXPECT_EQ(spinner->phase(), 6);
  spinner->stopAnimating();
  driver.advance(1);
  // Stopping freezes the phase, so it stays 6 through another second, and the spinner hides again.
  EXPECT_EQ(spinner->phase(), 6);
  EXPECT_TRUE(spinner->isHidden());
}

}  // namespace
}  // namespace quorlane::ui

// The navigation container driven as a user drives it: pushes and pops slide
// for 0.3 s, the bar's left end switches between logo and back button, and
// the stack stays consistent when slides overlap.

#include <gtest/gtest.h>

#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/controls/NavbarBackGraphicButton.h"

namespace quorlane {
namespace {

class NavigationTest : public ScreenFixture {
 protected:
  void SetUp() override {
    root = screen("Root");
    navigation = std::make_shared<CustomNavigationController>(root);
    showAsRoot(navigation);
  }
  // The screens whose views are in the container now, bottom first.
  std::vector<std::string> shownTitles() {
    std::vector<std::string> titles;
    for (auto& controller : {root, second, third}) {
      if (controller && controller->isViewLoaded() && controller->view()->superview() == navigation->view().get()) {
        titles.push_back(controller->title());
      }
    }
    return titles;
  }
  size_t depth() const { return navigation->viewControllers().size(); }
  double titleLeft() const { return navigation->titleLabel()->frame().x(); }
  bool backShown() const { return !navigation->backButton()->isHidden(); }

  std::shared_ptr<CustomViewController> root, second = screen("Second"), third = screen("Third");
  std::shared_ptr<CustomNavigationController> navigation;
};

TEST_F(NavigationTest, PushAndPopSlideAndSwitchTheBarsLeftEnd) {
  // The window's root content at its first screen shows the logo.
  EXPECT_FALSE(backShown());
  EXPECT_EQ(titleLeft(), 65);
  EXPECT_EQ(navigation->titleLabel()->text(), "Root");
  EXPECT_EQ(frameOf(root->view()), (ui::Rect{0, 44, 375, 623}));

  navigation->pushViewController(second, true);
  EXPECT_TRUE(backShown());  // at once, before the slide ends
  EXPECT_EQ(titleLeft(), 75);
  EXPECT_EQ(second->customNavigationController(), navigation);
  driver.advance(0.15);
  EXPECT_GT(second->view()->presentationFrame().x(), 0);
  EXPECT_LT(second->view()->presentationFrame().x(), 375);
  EXPECT_EQ(navigation->titleLabel()->text(), "Root");
  driver.advance(0.15);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Second"});
  EXPECT_EQ(navigation->titleLabel()->text(), "Second");
  EXPECT_EQ(frameOf(second->view()), (ui::Rect{0, 44, 375, 623}));

  // Not animated still slides; the screen leaves the stack at once, so a
  // tap during the slide starts from the root, and its view when the slide
  // ends.
  navigation->popViewControllerAnimated(false);
  EXPECT_EQ(depth(), 1u);
  EXPECT_FALSE(backShown());
  driver.advance(0.29);
  EXPECT_EQ(root->view()->frame().x(), 0);
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Root", "Second"}));
  driver.advance(0.01);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Root"});
  EXPECT_FALSE(backShown());
  EXPECT_EQ(titleLeft(), 65);
  EXPECT_EQ(navigation->titleLabel()->text(), "Root");

  // The back button pops.
  navigation->pushViewController(second, false);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Second"});  // removed at once without a slide
  ASSERT_TRUE(driver.tap(navigation->backButton().get()));
  driver.advance(0.3);
  EXPECT_EQ(depth(), 1u);

  // Popping the root does nothing.
  navigation->popViewControllerAnimated(true);
  navigation->popToRootViewControllerAnimated(true);
  driver.advance(0.3);
  EXPECT_EQ(depth(), 1u);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Root"});
}

TEST_F(NavigationTest, PopToRootTrimsEveryScreenAboveIt) {
  navigation->pushViewController(second, false);
  navigation->pushViewController(third, false);
  navigation->popToRootViewControllerAnimated(true);
  driver.advance(0.3);
  EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{root});
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Root"});
}

TEST_F(NavigationTest, PopToTheTopOrToAStrangerOnlyRefreshesTheTitle) {
  navigation->pushViewController(second, false);
  second->setTitle("Second, renamed");
  size_t subviews = navigation->view()->subviews().size();
  for (auto& target : {std::shared_ptr<ui::ViewController>(second), std::shared_ptr<ui::ViewController>(third)}) {
    navigation->popToViewController(target, true);
    driver.advance(0.3);
    EXPECT_EQ(depth(), 2u);
    EXPECT_EQ(navigation->view()->subviews().size(), subviews);
    EXPECT_EQ(frameOf(second->view()).x(), 0);
  }
  EXPECT_EQ(navigation->titleLabel()->text(), "Second, renamed");
}

TEST_F(NavigationTest, OverlappingSlidesLeaveOnlyTheTopScreenShown) {
  // A second push before the first slide ends.
  navigation->pushViewController(second, true);
  driver.advance(0.1);
  navigation->pushViewController(third, true);
  driver.advance(0.3);
  EXPECT_EQ(depth(), 3u);
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Third"});
  EXPECT_EQ(navigation->titleLabel()->text(), "Third");

  // A push while a pop slides keeps the pushed screen; the popped one goes.
  navigation->popViewControllerAnimated(true);
  driver.advance(0.1);
  auto fourth = screen("Fourth");
  navigation->pushViewController(fourth, true);
  driver.advance(0.3);
  EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{root, second, fourth}));
  EXPECT_EQ(shownTitles(), std::vector<std::string>{});
  EXPECT_EQ(fourth->view()->superview(), navigation->view().get());
  EXPECT_EQ(frameOf(fourth->view()).x(), 0);
  EXPECT_EQ(navigation->titleLabel()->text(), "Fourth");

  // A pop while a push slides returns to the screen below.
  auto fifth = screen("Fifth");
  navigation->pushViewController(fifth, true);
  driver.advance(0.1);
  navigation->popViewControllerAnimated(true);
  driver.advance(0.3);
  EXPECT_EQ(navigation->topViewController(), fourth);
  EXPECT_EQ(fourth->view()->superview(), navigation->view().get());
  EXPECT_EQ(frameOf(fourth->view()).x(), 0);
  EXPECT_EQ(fifth->view()->superview(), nullptr);

  // A second pop while the first slides goes one screen further down, as
  // the screens the user sees say, not back to the one sliding away.
  navigation->popViewControllerAnimated(true);
  driver.advance(0.1);
  navigation->popViewControllerAnimated(true);
  driver.advance(0.3);
  EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{root});
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"Root"});
}

TEST_F(NavigationTest, AHiddenBarGivesScreensTheWholeView) {
  auto bare = std::make_shared<CustomNavigationController>(screen("Bare"));
  bare->setNavigationBarHidden(true);
  showAsRoot(bare);
  EXPECT_EQ(bare->navigationBar(), nullptr);
  EXPECT_EQ(frameOf(bare->topViewController()->view()), (ui::Rect{0, 0, 375, 667}));
  bare->backButton_Touched();  // nothing to pop, nothing to close
  EXPECT_EQ(bare->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, TheBackButtonOfAModalRootClosesIt) {
  auto modalRoot = screen("Modal");
  auto modal = std::make_shared<CustomNavigationController>(modalRoot);
  presenter->presentModalController(modal);
  driver.advance(0.3);
  ASSERT_EQ(presenter->topModalController()->presentingViewController(), driver.window().rootViewController().get());
  EXPECT_TRUE(!modal->backButton()->isHidden());
  EXPECT_EQ(modal->titleLabel()->frame().x(), 75);

  // The window's own content ignores its back button at the root.
  navigation->backButton_Touched();
  driver.advance(0.3);
  EXPECT_NE(presenter->topModalController(), driver.window().rootViewController().get());

  ASSERT_TRUE(driver.tap(modal->backButton().get()));
  driver.advance(0.3);
  EXPECT_EQ(presenter->topModalController(), driver.window().rootViewController().get());
  EXPECT_EQ(modal->view()->window(), nullptr);
}

TEST_F(NavigationTest, AppearanceReachesTheScreenThatComesAndTheOneThatGoes) {
  using Calls = std::vector<std::string>;
  auto first = std::make_shared<RecordingController>("First");
  auto stacked = std::make_shared<CustomNavigationController>(first);
  showAsRoot(stacked);
  EXPECT_EQ(first->calls, (Calls{"willAppear", "didAppear"}));

  // A push: the screen below goes, the pushed one comes, each once.
  auto middle = std::make_shared<RecordingController>("Middle");
  auto top = std::make_shared<RecordingController>("Top");
  stacked->pushViewController(middle, false);
  stacked->pushViewController(top, true);
  EXPECT_EQ(top->calls, (Calls{"willAppear"}));  // the slide is still running
  driver.advance(0.3);
  EXPECT_EQ(first->calls, (Calls{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
  EXPECT_EQ(middle->calls, (Calls{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
  EXPECT_EQ(top->calls, (Calls{"willAppear", "didAppear"}));

  // A modal screen over the stack: only the screen on top hears it go and come back.
  for (auto* r : {first.get(), middle.get(), top.get()}) r->calls.clear();
  presenter->presentModalController(std::make_shared<RecordingController>());
  driver.advance(0.3);
  presenter->dismissModalController();
  driver.advance(0.3);
  EXPECT_EQ(top->calls, (Calls{"willDisappear", "didDisappear", "willAppear", "didAppear"}));
  EXPECT_TRUE(first->calls.empty());

  // Back to the root: the top goes, the root comes, the screen between hears nothing.
  top->calls.clear();
  stacked->popToRootViewControllerAnimated(true);
  driver.advance(0.3);
  EXPECT_EQ(top->calls, (Calls{"willDisappear", "didDisappear"}));
  EXPECT_EQ(first->calls, (Calls{"willAppear", "didAppear"}));
  EXPECT_TRUE(middle->calls.empty());
}

TEST_F(NavigationTest, OrientationChangesReachTheTopScreen) {
  auto recorder = std::make_shared<RecordingController>("Recorder");
  navigation->pushViewController(recorder, false);
  // Lying flat turns nothing.
  ui::Device::current().setOrientation(ui::DeviceOrientation::FaceUp);
  driver.advance(0.5);
  EXPECT_EQ(recorder->count("willRotate"), 0);

  ui::Device::current().setOrientation(ui::DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(recorder->count("willRotate"), 1);
  driver.advance(0.49);
  EXPECT_EQ(recorder->count("didRotate"), 0);
  driver.advance(0.01);
  EXPECT_EQ(recorder->count("didRotate"), 1);

  using ui::DeviceOrientation;
  using ui::InterfaceOrientation;
  const std::pair<DeviceOrientation, InterfaceOrientation> mapping[] = {
      {DeviceOrientation::Portrait, InterfaceOrientation::Portrait},
      {DeviceOrientation::PortraitUpsideDown, InterfaceOrientation::PortraitUpsideDown},
      {DeviceOrientation::LandscapeLeft, InterfaceOrientation::LandscapeRight},
      {DeviceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft},
      {DeviceOrientation::FaceDown, InterfaceOrientation::Unknown},
      {DeviceOrientation::Unknown, InterfaceOrientation::Unknown},
  };
  for (auto [device, interface] : mapping) {
    EXPECT_EQ(CustomNavigationController::deviceToInterfaceOrientation(device), interface);
  }
}

}  // namespace
}  // namespace quorlane

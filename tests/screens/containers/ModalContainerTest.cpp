// The modal container: content pinned to the safe area, the status strip,
// replacing the content, and the calls it hands on.

#include <gtest/gtest.h>

#include "platform/ui/Device.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/ModalViewController.h"

namespace quorlane {
namespace {

class ModalContainerTest : public ScreenFixture {
 protected:
  ModalContainerTest() : ScreenFixture(ui::DeviceProfile::phoneTall()) {}
};

TEST_F(ModalContainerTest, ContentStartsBelowTheNotchAndTheStripTurnsBlackWhenShown) {
  auto content = std::make_shared<RecordingController>();
  auto container = ModalViewController::initWithContentController(content);
  ASSERT_TRUE(container->statusView());
  EXPECT_TRUE(container->statusView()->backgroundColor().isClear());
  driver.setRootViewController(container);
  ui::EdgeInsets safe = ui::DeviceProfile::phoneTall().safeArea;
  ASSERT_GT(safe.top, 0);
  EXPECT_EQ(frameOf(content->view()), (ui::Rect{0, safe.top, 375, 812 - safe.top - safe.bottom}));
  EXPECT_EQ(frameOf(container->statusView()), (ui::Rect{0, 0, 375, 40}));
  EXPECT_EQ(container->statusView()->backgroundColor(), ui::Color::blackColor());
  // Each container call reaches the content exactly once.
  EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
  container->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.5);
  container->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(content->count("willRotate"), 1);
  EXPECT_EQ(content->count("didRotate"), 1);
}

TEST_F(ModalContainerTest, ReplacingTheContentKeepsOneContentView) {
  auto first = std::make_shared<RecordingController>();
  auto second = std::make_shared<RecordingController>();
  auto container = showAsRoot(first);
  container->setContentController(second);
  driver.runUntilIdle();
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(second->view()->superview(), container->view().get());
  EXPECT_EQ(container->view()->subviews().size(), 2u);  // the strip and the content
  ui::EdgeInsets safe = ui::DeviceProfile::phoneTall().safeArea;
  EXPECT_EQ(frameOf(second->view()).y(), safe.top);
}

TEST_F(ModalContainerTest, APresentedContainerClearsItsStripWhileItIsDismissed) {
  showAsRoot(std::make_shared<RecordingController>());
  auto content = std::make_shared<RecordingController>();
  presenter->presentModalController(content);
  driver.advance(0.3);
  auto* container = dynamic_cast<ModalViewController*>(presenter->topModalController());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->statusView()->backgroundColor(), ui::Color::blackColor());
  presenter->dismissModalController();
  EXPECT_TRUE(container->statusView()->backgroundColor().isClear());
  driver.advance(0.3);
  EXPECT_EQ(content->calls, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
}

class TabletModalContainerTest : public ScreenFixture {
 protected:
  TabletModalContainerTest() : ScreenFixture(ui::DeviceProfile::tablet()) {}
};

TEST_F(TabletModalContainerTest, AFormSheetHasNoStrip) {
  auto sheet = std::make_shared<ModalViewController>();
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
  sheet->setContentController(std::make_shared<RecordingController>());
  EXPECT_EQ(sheet->statusView(), nullptr);
  EXPECT_NE(ModalViewController::initWithContentController(std::make_shared<RecordingController>())->statusView(),
            nullptr);
  EXPECT_TRUE(sheet->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

}  // namespace
}  // namespace quorlane

// The tablet split container: column widths by orientation, rotation, the
// title it shows and the navigation link its details get; and how the base
// screens open other screens on the tablet and the phone.

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/containers/RootViewControllerIPad.h"
#include "screens/containers/SplashController.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {
namespace {

// Uses the tablet profile. The RootViewControllerIPad split is itself the root of a
// MainNavigationController, so details get that controller as their navigation.
class SplitContainerTest : public ScreenFixture {
 protected:
  SplitContainerTest() : ScreenFixture(ui::DeviceProfile::tablet()) {}
  void SetUp() override {
    menu = screen("Quorlane");
    root = RootViewControllerIPad::initWithMenu(menu);
    navigation = std::make_shared<MainNavigationController>(root);
    showAsRoot(navigation);
  }
  std::shared_ptr<CustomViewController> menu;
  std::shared_ptr<RootViewControllerIPad> root;
  std::shared_ptr<MainNavigationController> navigation;
};

TEST_F(SplitContainerTest, ColumnsFollowTheOrientation) {
  auto& detail = root->detailController();
  // Until a detail is pushed, the right column holds a splash.
  ASSERT_TRUE(std::dynamic_pointer_cast<SplashController>(detail));
  // In portrait the columns sit under the 44-point bar and are 980 high. The menu is 120 wide, the
  // separator 1, and the detail takes the remaining 647 of the 768-point width.
  EXPECT_EQ(frameOf(menu->view()), (ui::Rect{0, 44, 120, 980}));
  EXPECT_EQ(frameOf(root->separator()), (ui::Rect{120, 44, 1, 980}));
  EXPECT_EQ(frameOf(detail->view()), (ui::Rect{121, 44, 647, 980}));
  auto splash = std::static_pointer_cast<SplashController>(detail);
  // The 512 by 384 splash image is centred in the detail: x = 121 + 67.5 = 188.5, y = 44 + 298 =
  // 342.
  EXPECT_EQ(frameOf(splash->imageView()), (ui::Rect{121 + (647 - 512) / 2.0, 44 + (980 - 384) / 2.0, 512, 384}));

  driver.rotate(ui::InterfaceOrientation::LandscapeLeft);
  // The columns move over the rotation's half second.
  driver.advance(0.25);
  // presentationFrame is the in-flight frame, so halfway through, the menu's width must lie
  // strictly between the portrait 120 and the landscape 220.
  double midway = menu->view()->presentationFrame().width();
  EXPECT_GT(midway, 120);
  EXPECT_LT(midway, 220);
  driver.advance(0.25);
  // In landscape the menu widens to 220 and the detail fills the rest: 221 + 803 = 1024, with a
  // height of 768 - 44 = 724.
  EXPECT_EQ(frameOf(menu->view()), (ui::Rect{0, 44, 220, 724}));
  EXPECT_EQ(frameOf(detail->view()), (ui::Rect{221, 44, 803, 724}));

  driver.rotate(ui::InterfaceOrientation::Portrait);
  driver.advance(0.5);
  EXPECT_EQ(frameOf(menu->view()).width(), 120);
  EXPECT_EQ(frameOf(detail->view()).x(), 121);
}

TEST_F(SplitContainerTest, TitleAndNavigationLinksOfTheDetails) {
  // The splash has no title: the bar shows the menu's.
  EXPECT_EQ(root->title(), "Quorlane");
  EXPECT_EQ(navigation->titleLabel()->text(), "Quorlane");
  EXPECT_EQ(menu->hxSplitViewController(), root);

  auto photos = screen("Photos");
  menu->pushDetailController(photos);
  EXPECT_EQ(root->detailController(), photos);
  // Pushing a detail sets its customNavigationController to the outer navigation, and the bar and
  // root title follow the detail's title.
  EXPECT_EQ(photos->customNavigationController(), navigation);
  EXPECT_EQ(navigation->titleLabel()->text(), "Photos");
  EXPECT_EQ(root->title(), "Photos");
  // A second detail replaces the first; nothing is stacked.
  auto web = screen("");
  menu->pushDetailController(web);
  // The old detail's view is removed, and the navigation stack still holds only the root.
  EXPECT_EQ(photos->view()->superview(), nullptr);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(root->title(), "Quorlane");

  // A split container's details set before it is pushed get no navigation.
  auto early = screen("Early");
  auto split = std::make_shared<HXCustomSplitViewController>();
  split->setDetailController(early);
  EXPECT_EQ(early->customNavigationController(), nullptr);
  navigation->pushViewController(split, false);
  auto late = screen("Late");
  split->setDetailController(late);
  EXPECT_EQ(late->customNavigationController(), navigation);
  EXPECT_EQ(early->customNavigationController(), nullptr);
}

TEST_F(SplitContainerTest, AListWithContentOpensInANestedSplit) {
  auto mail = screen("Mail");
  // Pushes a nested split as the root's detail, with mail as its menu. In portrait its menu column
  // is 220 wide and starts at 121, just right of the outer separator.
  menu->pushSplitControllerWithMenu(mail);
  auto nested = std::dynamic_pointer_cast<HXCustomSplitViewController>(root->detailController());
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->menuController(), mail);
  EXPECT_EQ(mail->hxSplitViewController(), nested);
  EXPECT_EQ(nested->portraitMenuWidth(), 220);
  EXPECT_EQ(nested->title(), "Mail");
  // The nested split's detail starts with a white background.
  EXPECT_EQ(nested->detailController()->view()->backgroundColor(), ui::Color::whiteColor());
  driver.runUntilIdle();
  EXPECT_EQ(frameOf(mail->view()), (ui::Rect{121, 44, 220, 980}));

  // A screen that is not a split's menu opens nothing on the tablet.
  auto message = screen("Message");
  mail->pushDetailController(message);
  EXPECT_EQ(nested->detailController(), message);
  message->pushDetailController(screen("Attachment"));
  message->pushSplitControllerWithMenu(screen("Folders"));
  EXPECT_EQ(nested->detailController(), message);
  EXPECT_EQ(root->detailController(), nested);
}

TEST_F(SplitContainerTest, ThePrinterHubOpensInANarrowSplit) {
  // The maker is static, so it is set only for this call and reset to empty afterwards.
  MainNavigationController::setSetupPrinterControllerMaker([] { return screen("Set up"); });
  navigation->openManagePrinters();
  MainNavigationController::setSetupPrinterControllerMaker({});
  driver.advance(0.3);
  auto* container = dynamic_cast<ModalViewController*>(presenter->topModalController());
  ASSERT_NE(container, nullptr);
  auto modal = std::dynamic_pointer_cast<CustomNavigationController>(container->contentController());
  ASSERT_TRUE(modal);
  auto hub = std::dynamic_pointer_cast<HXCustomSplitViewController>(modal->topViewController());
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->menuController()->title(), "Set up");
  // The hub's menu is 120 wide in portrait, with a landscape width of 220.
  EXPECT_EQ(frameOf(hub->menuController()->view()).width(), 120);
  EXPECT_EQ(hub->landscapeMenuWidth(), 220);
  EXPECT_EQ(modal->titleLabel()->text(), "Set up");
}

// Uses the fixture's default device, which these checks treat as a phone.
class PhoneOpeningTest : public ScreenFixture {};

TEST_F(PhoneOpeningTest, BothWaysOfOpeningPushOnThePhone) {
  auto first = screen("First");
  auto navigation = std::make_shared<CustomNavigationController>(first);
  showAsRoot(navigation);
  auto list = screen("List");
  // On the phone, pushSplitControllerWithMenu and pushDetailController both push onto the stack.
  // After both, the stack holds three controllers and the bar shows the last one's title.
  first->pushSplitControllerWithMenu(list);
  driver.advance(0.3);
  EXPECT_EQ(navigation->topViewController(), list);
  list->pushDetailController(screen("Detail"));
  driver.advance(0.3);
  EXPECT_EQ(navigation->viewControllers().size(), 3u);
  EXPECT_EQ(navigation->titleLabel()->text(), "Detail");
}

}  // namespace
}  // namespace quorlane

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/menu/MainMenuController.h"
#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/FilePickerController.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "sources/photos/FacebookController.h"
#include "sources/photos/SharedItemController.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// The photo rows of the running application's menu open their screens.
TEST(MainMenuRowsTest, PhotoRowsOpenThePickerSharedItemsAndFacebook) {
  test::TempDir home("menu-home");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (home / "Documents").string());
  test::ScopedEnv group("QUORLANE_GROUP", (home / "group").string());
  test::ScopedEnv pictures("QUORLANE_PICTURES", (home / "Pictures").string());
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  auto* modal = dynamic_cast<ModalViewController*>(driver.window().rootViewController().get());
  ASSERT_NE(modal, nullptr);
  auto navigation = std::dynamic_pointer_cast<MainNavigationController>(modal->contentController());
  ASSERT_TRUE(navigation);
  auto menu = std::dynamic_pointer_cast<MainMenuController>(navigation->rootViewController());
  ASSERT_TRUE(menu);

  ASSERT_TRUE(driver.tap(localized("gallery.title")));
  driver.advance(1);
  auto picker = std::dynamic_pointer_cast<ui::NavigationController>(menu->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_NE(dynamic_cast<ui::FilePickerController*>(picker->topViewController()), nullptr);
  ASSERT_TRUE(driver.tap("Cancel"));
  driver.advance(1);

  ASSERT_TRUE(driver.tap("Shared"));
  driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<SharedItemController>(navigation->topViewController()));
  navigation->popViewControllerAnimated(false);
  driver.advance(1);

  ASSERT_TRUE(driver.tap(localized("facebook.title")));
  driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<FacebookController>(navigation->topViewController()));
}

}  // namespace
}  // namespace quorlane

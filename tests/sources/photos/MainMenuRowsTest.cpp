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
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "sources/photos/FacebookController.h"
#include "sources/photos/GalleryAlbumsController.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/PhotoFixtures.h"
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

// On the tablet the albums of the photo library open from the picker's
// Albums row, and an album opens its photos beside the list.
TEST(MainMenuRowsTest, OnTheTabletAnAlbumOpensItsPhotos) {
  test::TempDir home("menu-home-tablet");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (home / "Documents").string());
  test::ScopedEnv group("QUORLANE_GROUP", (home / "group").string());
  test::ScopedEnv pictures("QUORLANE_PICTURES", (home / "Pictures").string());
  std::filesystem::create_directories(home / "Pictures" / "Holidays");
  std::filesystem::create_directories(home / "Pictures" / "Garden");
  test::writePng(home / "Pictures" / "Holidays" / "1.png", 21);
  test::writePng(home / "Pictures" / "Holidays" / "2.png", 22);
  test::writePng(home / "Pictures" / "Garden" / "1.png", 23);
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver(ui::DeviceProfile::tabletLandscape());
  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(true));
  driver.advance(1);

  ASSERT_TRUE(driver.tap(localized("gallery.title")));
  driver.advance(1);
  ASSERT_TRUE(driver.tap(localized("gallery.albums")));
  driver.advance(1);
  ASSERT_NE(driver.find("Garden"), nullptr);
  ASSERT_TRUE(driver.tap("Holidays"));
  driver.advance(1);

  auto* modal = dynamic_cast<ModalViewController*>(driver.window().rootViewController().get());
  ASSERT_NE(modal, nullptr);
  auto* navigation = dynamic_cast<CustomNavigationController*>(modal->contentController().get());
  ASSERT_NE(navigation, nullptr);
  auto root = std::dynamic_pointer_cast<HXCustomSplitViewController>(navigation->rootViewController());
  ASSERT_NE(root, nullptr);
  auto albums = std::dynamic_pointer_cast<HXCustomSplitViewController>(root->detailController());
  ASSERT_NE(albums, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<GalleryAlbumsController>(albums->menuController()), nullptr);
  auto grid = std::dynamic_pointer_cast<GalleryImagesController>(albums->detailController());
  ASSERT_NE(grid, nullptr) << "the album's photos show beside the list";
  EXPECT_EQ(grid->title(), "Holidays");
  EXPECT_EQ(grid->cache()->count(), 2u);
  EXPECT_NE(driver.find("Garden"), nullptr) << "the list stays beside the grid";
}

}  // namespace
}  // namespace quorlane

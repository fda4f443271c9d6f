#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "sources/photos/GalleryAlbumsController.h"
#include "sources/photos/GalleryPicker.h"
#include "sources/photos/ItemProviderPhotoCache.h"
#include "sources/photos/PhotoFixtures.h"
#include "sources/photos/PhotoScreenFixture.h"

namespace quorlane {
namespace {

class GalleryPickerTest : public PhotoScreenFixture {
 protected:
  GalleryPickerTest() {
    test::writePng(pictures / "a.png", 31);
    test::writePng(pictures / "b.png", 32);
    test::writePng(pictures / "c.png", 33);
    test::writeFile(pictures / "notes.txt", "x");
    menu = screen("Menu");
    navigation = std::make_shared<CustomNavigationController>(menu);
    showAsRoot(navigation);
  }

  test::TempDir pictures{"picker-pictures"};
  test::ScopedEnv picturesEnv{"QUORLANE_PICTURES", pictures.path().string()};
  std::shared_ptr<CustomViewController> menu;
  std::shared_ptr<CustomNavigationController> navigation;
};

TEST_F(GalleryPickerTest, PicturesPrintInPickOrderWithThumbnailsShown) {
  GalleryPicker::openGalleryController(*menu);
  driver.advance(0.5);
  ASSERT_NE(driver.find("a.png"), nullptr);
  EXPECT_EQ(driver.find("notes.txt"), nullptr);
  ASSERT_TRUE(driver.waitFor([&] {
    auto* table = driver.frontTable();
    auto cell = table ? table->cellForRowAtIndexPath({0, 0}) : nullptr;
    return cell && cell->imageView()->image();
  }, 10));

  for (const char* name : {"c.png", "a.png", "b.png"}) ASSERT_TRUE(driver.tap(name)) << name;
  ASSERT_TRUE(driver.tap("Done"));
  driver.advance(0.5);
  auto photos = std::dynamic_pointer_cast<ItemProviderPhotoCache>(printedPhotos());
  ASSERT_TRUE(photos);
  EXPECT_EQ(photos->itemProviders(),
            (std::vector<std::filesystem::path>{pictures / "c.png", pictures / "a.png", pictures / "b.png"}));
  EXPECT_EQ(manager->pageProvider()->contentSubType(), std::optional<std::string>("images"));
}

TEST_F(GalleryPickerTest, CancelOpensNoPreview) {
  GalleryPicker::openGalleryController(*menu);
  driver.advance(0.5);
  ASSERT_TRUE(driver.tap("a.png"));
  ASSERT_TRUE(driver.tap("Cancel"));
  driver.advance(0.5);
  EXPECT_EQ(manager->pageProvider(), nullptr);
  EXPECT_EQ(menu->presentedViewController(), nullptr);
}

TEST_F(GalleryPickerTest, TheAlbumsRowLeavesThePickerForTheAlbumList) {
  std::filesystem::create_directories(pictures / "Holidays");
  GalleryPicker::openGalleryController(*menu);
  driver.advance(0.5);
  ASSERT_TRUE(driver.tap(localized("gallery.albums")));
  driver.advance(1);
  EXPECT_EQ(menu->presentedViewController(), nullptr);
  EXPECT_EQ(manager->pageProvider(), nullptr);
  auto albums = std::dynamic_pointer_cast<GalleryAlbumsController>(navigation->topViewController());
  ASSERT_TRUE(albums);
  EXPECT_NE(driver.find("Holidays"), nullptr);
}

}  // namespace
}  // namespace quorlane

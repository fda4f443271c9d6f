#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "sources/photos/GalleryAlbumsController.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/PhoneAlbumCache.h"
#include "sources/photos/PhoneThumbnailCache.h"
#include "sources/photos/PhotoFixtures.h"
#include "sources/photos/PhotoScreenFixture.h"

namespace quorlane {
namespace {

using GalleryAlbumsTest = PhotoScreenFixture;

TEST_F(GalleryAlbumsTest, RowsShowTheAlbumsLastPictureAndOpenTheirGrid) {
  test::TempDir library("albums-library");
  std::filesystem::create_directories(library / "Garden");
  std::filesystem::create_directories(library / "Trip");
  test::writePng(library / "Garden" / "1.png", 51);
  test::writePng(library / "Garden" / "2.png", 52);
  test::writePng(library / "Trip" / "1.png", 61);

  auto list = GalleryAlbumsController::initWithAlbumCache(std::make_shared<PhoneAlbumCache>(library.path()));
  auto navigation = std::make_shared<CustomNavigationController>(list);
  showAsRoot(navigation);
  ASSERT_NE(driver.find("Garden"), nullptr);
  ASSERT_NE(driver.find("Trip"), nullptr);
  ASSERT_TRUE(driver.waitFor([&] {
    auto cell = list->tableView()->cellForRowAtIndexPath({0, 0});
    auto image = cell ? cell->imageView()->image() : nullptr;
    return image && image->pixels().width() == 52;
  }, 10)) << "Garden shows its last picture";

  ASSERT_TRUE(driver.tap("Garden"));
  driver.runUntilIdle();
  auto grid = std::dynamic_pointer_cast<GalleryImagesController>(navigation->topViewController());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->title(), "Garden");
  EXPECT_EQ(grid->cache()->count(), 2u);
  EXPECT_EQ(grid->contentSubType(), std::optional<std::string>("images"));
}

}  // namespace
}  // namespace quorlane

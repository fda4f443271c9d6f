#include <gtest/gtest.h>

#include "core/settings/Settings.h"
#include "platform/ui/Label.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/controls/TopbarSortGraphicButton.h"
#include "screens/views/TopBar.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/GalleryThumbnailView.h"
#include "sources/photos/PhotoFixtures.h"
#include "sources/photos/PhotoScreenFixture.h"
#include "sources/photos/SharedImageCache.h"
#include "sources/photos/SharedImageThumbnailCache.h"

namespace quorlane {
namespace {

class GalleryGridTest : public PhotoScreenFixture {
 protected:
  GalleryGridTest() { globals.get().settings = std::make_shared<Settings>(); }

  // A grid over an album of `count` photos, photo i being 10 + i pixels wide.
  std::shared_ptr<GalleryImagesController> openGrid(int count) {
    for (int i = 0; i < count; ++i) test::writePng(album / ("p" + std::to_string(i) + ".png"), 10 + i);
    auto grid = GalleryImagesController::initWithCache(std::make_shared<SharedImageThumbnailCache>(album.path()));
    grid->setContentSubType(std::string("images"));
    showAsRoot(grid);
    return grid;
  }
  GalleryThumbnailView* preview(int photoIndex) {
    return dynamic_cast<GalleryThumbnailView*>(driver.find("Photo " + std::to_string(photoIndex + 1)));
  }
  std::string counter(const GalleryImagesController& grid) { return grid.checkedLabel()->text(); }
  std::vector<std::string> printedPaths() {
    auto photos = std::dynamic_pointer_cast<SharedImageCache>(printedPhotos());
    std::vector<std::string> names;
    if (photos) {
      for (const auto& path : photos->selectedImages()) names.push_back(path.filename().string());
    }
    return names;
  }

  test::TempDir album{"grid-album"};
};

TEST_F(GalleryGridTest, TicksSurviveASortFlipAndPrintInAlbumOrder) {
  auto grid = openGrid(5);
  EXPECT_EQ(counter(*grid), "Selected: 0 / 5");
  // Newest first: the first preview of the first row is the last photo.
  auto cell = std::dynamic_pointer_cast<GalleryCell>(grid->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->previews().size(), 3u);
  EXPECT_EQ(cell->previews()[0]->tag(), 4);

  ASSERT_TRUE(driver.tap(preview(4)));
  ASSERT_TRUE(driver.tap(preview(1)));
  EXPECT_EQ(grid->checkedIndexes(), (std::vector<int>{4, 1}));
  EXPECT_EQ(counter(*grid), "Selected: 2 / 5");

  ASSERT_TRUE(driver.tap("Sort"));
  EXPECT_FALSE(globals.get().settings->gallerySortAZ());
  driver.runUntilIdle();
  ASSERT_NE(preview(4), nullptr);
  EXPECT_TRUE(preview(4)->checked());
  EXPECT_TRUE(preview(1)->checked());
  EXPECT_FALSE(preview(0)->checked());
  EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 2) << "the last row is short";

  // The thumbnails come in from the worker pool; the previews take them.
  ASSERT_TRUE(driver.waitFor([&] { return preview(0) && preview(0)->imageView()->image() &&
                                          preview(0)->imageView()->image()->size().width == 10; }, 10));

  ASSERT_TRUE(driver.tap(grid->topBar()->printButton().get()));
  EXPECT_EQ(printedPaths(), (std::vector<std::string>{"p1.png", "p4.png"}));
  EXPECT_EQ(manager->pageProvider()->contentSubType(), std::optional<std::string>("images"));
}

TEST_F(GalleryGridTest, TickAllFollowsSingleTicks) {
  auto grid = openGrid(4);
  ASSERT_TRUE(driver.tap("Select all"));
  EXPECT_TRUE(grid->checkAllBtn()->checked());
  EXPECT_EQ(counter(*grid), "Selected: 4 / 4");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(preview(i)->checked()) << i;

  ASSERT_TRUE(driver.tap(preview(2)));
  EXPECT_FALSE(grid->checkAllBtn()->checked());
  ASSERT_TRUE(driver.tap(preview(2)));
  EXPECT_TRUE(grid->checkAllBtn()->checked()) << "every photo ticked one by one";

  ASSERT_TRUE(driver.tap("Select all"));
  EXPECT_TRUE(grid->checkedIndexes().empty());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(preview(i)->checked()) << i;
}

TEST_F(GalleryGridTest, AnEmptyAlbumCountsZeroAndPrintsNothing) {
  auto grid = openGrid(0);
  EXPECT_EQ(counter(*grid), "Selected: 0 / 0");
  EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(driver.tap("Select all"));
  EXPECT_EQ(counter(*grid), "Selected: 0 / 0");
  ASSERT_TRUE(driver.tap(grid->topBar()->printButton().get()));
  driver.runUntilIdle();
  EXPECT_EQ(alerts->messages, (std::vector<std::string>{localized("error.no-selection")}));
  EXPECT_EQ(manager->pageProvider(), nullptr);
}

TEST_F(GalleryGridTest, ARowWithTheWrongNumberOfFlagsStaysAsItWas) {
  auto row = std::make_shared<GalleryCell>(ui::TableViewCellStyle::Default, GalleryCell::kReuseIdentifier);
  auto& cell = *row;
  cell.setIndexes({0, 1}, {false, true});
  cell.setIndexes({0, 1, 2}, {true});
  ASSERT_EQ(cell.previews().size(), 2u);
  EXPECT_TRUE(cell.previews()[1]->checked());
  cell.setThumbnail(test::plainImage(4, 4), 5);  // beyond the row: ignored
}

}  // namespace
}  // namespace quorlane

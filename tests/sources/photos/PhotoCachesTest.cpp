#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "sources/photos/PhotoFixtures.h"
#include "platform/graphics/ImageDecoder.h"
#include "sources/photos/FileThumbnail.h"
#include "sources/photos/ItemProviderPhotoCache.h"
#include "sources/photos/PhoneAlbumCache.h"
#include "sources/photos/PhoneThumbnailCache.h"
#include "sources/photos/SharedImageCache.h"
#include "sources/photos/SharedImageThumbnailCache.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// Collects what a cache tells its owner.
struct RecordingOwner : ThumbnailCacheDelegate, AlbumCacheDelegate {
  void thumbnailCache_Initialized() override { ++initialized; }
  void thumbnailCache_ResolvedImage(const gfx::Image& image, int32_t index) override {
    thumbnails.emplace_back(index, image);
  }
  void albumCache_Initialized() override { ++initialized; }
  void albumCache_ResolvedThumbnail(const gfx::Image& image, int64_t index) override {
    albumPictures.emplace_back(index, image);
  }
  int initialized = 0;
  std::vector<std::pair<int, gfx::Image>> thumbnails;
  std::vector<std::pair<int64_t, gfx::Image>> albumPictures;
};

// The image a photo cache delivers for `index`, waited for on the main loop.
std::optional<gfx::Image> resolve(PhotoCache& cache, int index) {
  std::optional<gfx::Image> answer;
  cache.resolveImage(index, [&](gfx::Image image) {
    EXPECT_TRUE(isMainThread());
    answer = std::move(image);
  });
  test::spinUntil([&] { return answer.has_value(); }, 10);
  return answer;
}

std::vector<int> widthsOf(PhotoCache& cache) {
  std::vector<int> widths;
  for (int i = 0; i < int(cache.count()); ++i) {
    auto image = resolve(cache, i);
    widths.push_back(image && *image ? image->width() : 0);
  }
  return widths;
}

TEST(PhotoCachesTest, SharedAlbumSkipsHiddenFilesAndPrintsChosenPhotosInAlbumOrder) {
  test::TempDir album("shared-album");
  test::writePng(album / "1.png", 11);
  test::writePng(album / "2.png", 12);
  test::writePng(album / "3.png", 13);
  test::writeFile(album / ".DS_Store", "junk");
  SharedImageThumbnailCache cache(album.path());
  ASSERT_EQ(cache.count(), 3u);

  // Order and repeats of the ticked indexes do not matter.
  auto photos = cache.fullSizePhotoCache({2, 0, 2});
  EXPECT_EQ(widthsOf(*photos), (std::vector<int>{11, 13}));
  // Past either end: a null image, still on the main thread.
  for (int index : {-1, 2}) {
    auto image = resolve(*photos, index);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->isNull());
  }

  test::TempDir hidden("hidden-album");
  test::writeFile(hidden / ".hidden.png", "x");
  EXPECT_EQ(SharedImageThumbnailCache(hidden.path()).count(), 0u);
}

TEST(PhotoCachesTest, ThumbnailsAreSmallUprightAndFoundWhateverThePathHolds) {
  // A 400 x 200 picture stored sideways: EXIF orientation 6 stands it up.
  test::TempDir album("odd name % # album");
  auto jpeg = test::jpegWithOrientation(test::plainImage(400, 200), 6);
  test::writeFile(album / "rotated 50% #1.jpg", std::string(jpeg.begin(), jpeg.end()));
  test::writePng(album / "wide.png", 300, 30);

  auto owner = std::make_shared<RecordingOwner>();
  SharedImageThumbnailCache cache(album.path());
  cache.setOwner(owner);
  cache.resolveImage(0);
  cache.resolveImage(1);
  cache.resolveImage(7);  // beyond the album: answered with nothing
  ASSERT_TRUE(test::spinUntil([&] { return owner->thumbnails.size() == 3; }, 10));
  std::map<int, gfx::Image> byIndex(owner->thumbnails.begin(), owner->thumbnails.end());
  const int edge = int(FileThumbnail::gridEdge());
  ASSERT_TRUE(byIndex[0]);
  EXPECT_LT(byIndex[0].width(), byIndex[0].height()) << "the thumbnail stands upright";
  EXPECT_LE(byIndex[0].height(), edge);
  EXPECT_EQ(byIndex[1].width(), edge);
  EXPECT_TRUE(byIndex[7].isNull());
}

TEST(PhotoCachesTest, JpegThumbnailsDecodeAtReducedScale) {
  auto jpeg = test::jpegWithOrientation(test::plainImage(1600, 1200), 1);
  struct Case {
    int maxPixels, width, height;
  };
  for (const Case& c : {Case{100, 100, 75}, Case{2000, 1600, 1200}, Case{799, 799, 599}}) {
    SCOPED_TRACE(c.maxPixels);
    auto image = gfx::ImageDecoder::thumbnail(jpeg.data(), jpeg.size(), c.maxPixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_NEAR(image.height(), c.height, 1);
  }
  const std::string junk = "no picture at all";
  EXPECT_TRUE(gfx::ImageDecoder::thumbnail(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), 100).isNull());
}

TEST(PhotoCachesTest, PickedPicturesPrintInPickOrderAndOutOfRangeAsksGetNull) {
  test::TempDir folder("picked");
  test::writePng(folder / "a.png", 21);
  test::writePng(folder / "b.png", 22);
  test::writeFile(folder / "broken.png", "not a picture");
  ItemProviderPhotoCache cache({folder / "b.png", folder / "a.png", folder / "broken.png"});
  EXPECT_EQ(widthsOf(cache), (std::vector<int>{22, 21, 0}));
  // A picture that cannot be read is told by its name.
  EXPECT_EQ(cache.nameOf(2), "broken.png");
  EXPECT_EQ(cache.nameOf(3), std::nullopt);
  // The photo page provider asks for index -1 before its first page.
  for (int index : {-1, 3}) {
    auto image = resolve(cache, index);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(image->isNull());
  }
}

TEST(PhotoCachesTest, AlbumsAreTheVisibleSubFoldersWithTheirLastPicture) {
  test::TempDir library("library");
  fs::create_directories(library / "Zoo");
  fs::create_directories(library / "Beach");
  fs::create_directories(library / ".thumbnails");
  fs::create_directories(library / "Empty");
  test::writePng(library / "loose.png", 5);
  test::writePng(library / "Beach" / "a.png", 31);
  test::writePng(library / "Beach" / "b.png", 32);
  test::writePng(library / "Zoo" / "z.png", 41);

  auto owner = std::make_shared<RecordingOwner>();
  PhoneAlbumCache albums(library.path());
  albums.setOwner(owner);
  ASSERT_EQ(albums.count(), 3u);
  EXPECT_EQ(albums.albumName(0), "Beach");
  EXPECT_EQ(albums.albumName(1), "Empty");
  EXPECT_EQ(albums.albumName(2), "Zoo");
  ASSERT_TRUE(test::spinUntil([&] { return owner->initialized == 1; }, 5));

  for (int64_t i = 0; i < 3; ++i) albums.resolveThumbnail(i);
  ASSERT_TRUE(test::spinUntil([&] { return owner->albumPictures.size() == 2; }, 10));
  test::spinUntil([] { return false; }, 0.3);  // the empty album sends nothing
  std::map<int64_t, gfx::Image> pictures(owner->albumPictures.begin(), owner->albumPictures.end());
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].width(), 32) << "Beach shows its last picture";
  EXPECT_EQ(pictures[2].width(), 41);

  auto beach = albums.thumbnailCache(0);
  ASSERT_EQ(beach->count(), 2u);
  EXPECT_EQ(widthsOf(*beach->fullSizePhotoCache({1, 0, 1})), (std::vector<int>{31, 32}));
  EXPECT_EQ(albums.thumbnailCache(3), nullptr);
}

}  // namespace
}  // namespace quorlane

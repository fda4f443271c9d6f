// Photo layout (photo size, orientation, limits), the photo caches and blank pages.

#include <gtest/gtest.h>

#include <tuple>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PhotoLibrary.h"
#include "platform/graphics/PngCodec.h"
#include "printing/providers/PhonePhotoCache.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/SinglePhotoCache.h"
#include "ProviderTestSupport.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// A stored bitmap, left half red and right half blue.
gfx::Image photo(int width, int height) {
  // Sizes are doubles, while the half-width split below uses width / 2.0, so odd widths still
  // split exactly in the middle.
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  context->fillRect({0, 0, width / 2.0, double(height)}, {1, 0, 0});
  // Red on the left and blue on the right let the orientation tests see which stored side ends up
  // on the left.
  context->fillRect({width / 2.0, 0, width / 2.0, double(height)}, {0, 0, 1});
  return context->image();
}

// The page extends 10 beyond the rectangle on the right and bottom, so any ink drawn outside the
// rectangle would show in inkBounds.
gfx::Image printed(gfx::Image image, gfx::Rect rect) {
  PhotoPageProvider provider(std::make_shared<SinglePhotoCache>(std::move(image)));
  std::vector<gfx::Image> pages = test::renderAll(provider, {rect.maxX() + 10, rect.maxY() + 10}, rect);
  EXPECT_EQ(pages.size(), 1u);
  // A null image is returned when the page count is wrong, so the caller never indexes an empty
  // vector.
  return pages.empty() ? gfx::Image() : pages[0];
}

TEST(PhotoPageProviderTest, PhotoSizeFollowsThePhotoAndTheRectangle) {
  // 4 x 6 inches at 30 dpi is a 120 x 180 box; the photos are tenth-scale
  // versions of a 3000 x 4000 photo.
  test::SelectedPrinter selected(30);
  struct Case {
    const char* name;
    gfx::Image image;
    // The photo size is in tenths of a millimetre: 1016 / 254 = 4 inches, which is 120 px at 30
    // dpi, and 1524 gives 180 px.
    HXProfile::Size photoSize;
    gfx::Rect rect;
    gfx::Rect drawn;
  };
  // Worked: 300 x 400 in a 120 x 180 box scales by min(0.4, 0.45) = 0.4 to 120 x 160. Landscape
  // 400 x 300 turns the box to 180 x 120, giving 160 x 120. Without a photo size, 100 x 50 is
  // drawn one pixel per pixel unless the 80-wide rectangle halves it to 80 x 40. Every photo sits
  // at the rectangle's top-left corner, not centred.
  const Case cases[] = {
      {"portrait", photo(300, 400), {1016, 1524}, {10, 10, 500, 500}, {10, 10, 120, 160}},
      {"portrait stored on its side", photo(400, 300).withOrientation(gfx::ImageOrientation::Right),
       {1016, 1524}, {10, 10, 500, 500}, {10, 10, 120, 160}},
      {"landscape turns the box", photo(400, 300), {1016, 1524}, {10, 10, 500, 500}, {10, 10, 160, 120}},
      {"no photo size, room enough", photo(100, 50), {0, 0}, {10, 10, 500, 500}, {10, 10, 100, 50}},
      {"no photo size, shrunk to the rectangle", photo(100, 50), {0, 0}, {10, 10, 80, 80}, {10, 10, 80, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is shared with the selected printer, so changing it between cases changes what
    // the provider lays out.
    selected.profile->setPhotoSize(c.photoSize);
    EXPECT_EQ(test::inkBounds(printed(c.image, c.rect)), c.drawn);
  }
}

TEST(PhotoPageProviderTest, MirroredPhotosPrintTheRightWayRound) {
  test::SelectedPrinter selected(30);
  // A zero photo size draws each photo at its pixel size, so the 40 x 20 photo stays 40 x 20 or,
  // when quarter-turned, becomes 20 x 40.
  selected.profile->setPhotoSize({0, 0});
  struct Case {
    gfx::ImageOrientation orientation;
    uint32_t left;  // colour at the left edge of the printed photo
    double width, height;
  };
  // Up keeps red on the left and UpMirrored flips it to blue. The two quarter-turned mirrors put
  // the stored left half at the top for LeftMirrored and at the bottom for RightMirrored, so the
  // top shows red or blue.
  const Case cases[] = {
      {gfx::ImageOrientation::Up, 0xFFFF0000, 40, 20},
      {gfx::ImageOrientation::UpMirrored, 0xFF0000FF, 40, 20},
      {gfx::ImageOrientation::LeftMirrored, 0xFFFF0000, 20, 40},
      {gfx::ImageOrientation::RightMirrored, 0xFF0000FF, 20, 40},
  };
  for (const Case& c : cases) {
    // The orientation enum is cast to int so the trace can print it.
    SCOPED_TRACE(int(c.orientation));
    gfx::Image page = printed(photo(40, 20).withOrientation(c.orientation), {0, 0, 100, 100});
    EXPECT_EQ(test::inkBounds(page), gfx::Rect(0, 0, c.width, c.height));
    // Quarter-turned mirrors: the stored left half ends up on top or bottom.
    const bool turned = c.width < c.height;
    // A turned photo is sampled near the top edge at (10, 2); an upright one near the left edge at
    // (2, 10).
    EXPECT_EQ(turned ? page.pixel(10, 2) : page.pixel(2, 10), c.left);
  }
}

TEST(PhotoPageProviderTest, MissingPhotosAndPagesOutsideTheAlbumStayWhite) {
  test::SelectedPrinter selected(30);
  auto log = test::CapturingLogSink::install();
  PhotoPageProvider provider(std::make_shared<SinglePhotoCache>(photo(20, 20)));
  provider.start();
  // A single-photo cache makes a one-page album.
  ASSERT_EQ(provider.pageCountInRect({0, 0, 50, 50}), 1);
  // Only page 1 exists; 0, 2 and -5 draw nothing, and drawing them logs that no page was prepared.
  for (int64_t page : {0, 2, -5}) {
    EXPECT_EQ(test::inkBounds(test::renderPage(provider, page, {50, 50}, {0, 0, 50, 50})), gfx::Rect()) << page;
  }
  EXPECT_TRUE(log->contains("PhotoPageProvider: no page prepared"));
  // A cache holding a null image still yields a page 1, which stays white.
  PhotoPageProvider empty(std::make_shared<SinglePhotoCache>(gfx::Image()));
  EXPECT_EQ(test::inkBounds(test::renderPage(empty, 1, {50, 50}, {0, 0, 50, 50})), gfx::Rect());
  PhotoPageProvider noCache;
  // With no cache there are no pages.
  EXPECT_EQ(noCache.pageCountInRect({0, 0, 50, 50}), 0);
}

TEST(PhotoPageProviderTest, PhonePhotoCacheReadsChosenLibraryPhotos) {
  test::TempDir pictures;
  // Names are written out of order with one upper-case extension, and the widths (a = 10, b = 30,
  // c = 20) identify the files later.
  for (auto [name, width] : {std::pair{"b.png", 30}, {"a.png", 10}, {"c.PNG", 20}}) {
    std::vector<uint8_t> png = gfx::PngCodec::encode(photo(width, 5));
    test::writeFile(pictures / name, std::string(png.begin(), png.end()));
  }
  test::writeFile(pictures / "notes.txt", "not a photo");
  std::vector<std::filesystem::path> assets = gfx::PhotoLibrary(pictures.path()).fetchAssets();
  ASSERT_EQ(assets.size(), 3u);
  // fetchAssets keeps the three PNGs, sorted by name, and drops notes.txt.
  EXPECT_EQ(assets[0].filename(), "a.png");
  EXPECT_EQ(assets[2].filename(), "c.PNG");

  auto log = test::CapturingLogSink::install();
  // The choices index into assets: 2 is c.PNG, 0 is a.png, and 7 points past the three assets, yet
  // the count is still 3.
  PhonePhotoCache cache(assets, {2, 0, 7});
  EXPECT_EQ(cache.count(), 3u);
  auto resolve = [&](int32_t index) {
    std::optional<gfx::Image> answer;
    // The completion must run on the main thread; the run loop is spun for up to 10 seconds until
    // it does.
    cache.resolveImage(index, [&](gfx::Image image) {
      EXPECT_TRUE(isMainThread());
      answer = image;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return answer.has_value(); }, std::chrono::seconds(10)));
    return answer.value_or(gfx::Image());
  };
  // Choice 0 is asset 2 (c.PNG, 20 wide), and choice 1 is asset 0 (a.png, 10 wide).
  EXPECT_EQ(resolve(0).width(), 20);
  EXPECT_EQ(resolve(1).width(), 10);
  // Choice 2 points at asset 7, which is missing, so it gives a null image and the log line; 3 and
  // -1 lie outside the three choices.
  for (int32_t index : {2, 3, -1}) EXPECT_TRUE(resolve(index).isNull()) << index;
  EXPECT_TRUE(log->contains("Index outside group, maybe group has changed during processing"));

  PhonePhotoCache fewerAssets(assets, {0, 1, 2, 0, 1});
  // Five choices over three assets give a count of 3.
  EXPECT_EQ(fewerAssets.count(), 3u);
}

// A chosen album photo that cannot be read fails its page naming the file,
// whether the page is drawn on the main thread or on a worker.
TEST(PhotoPageProviderTest, AnAlbumPhotoThatCannotBeReadIsNamed) {
  test::SelectedPrinter selected(30);
  test::TempDir pictures;
  std::vector<uint8_t> png = gfx::PngCodec::encode(photo(10, 5));
  test::writeFile(pictures / "beach.png", std::string(png.begin(), png.end()));
  test::writeFile(pictures / "damaged.png", "not a picture");
  std::vector<std::filesystem::path> assets = gfx::PhotoLibrary(pictures.path()).fetchAssets();
  ASSERT_EQ(assets.size(), 2u);
  // Sorted, beach.png is asset 0 and damaged.png asset 1, so page 1 is readable and page 2 is not.
  PhotoPageProvider provider(std::make_shared<PhonePhotoCache>(assets, std::vector<int64_t>{0, 1}));
  provider.start();
  ASSERT_EQ(provider.pageCountInRect({0, 0, 50, 50}), 2);
  for (int64_t page : {1, 2}) {
    bool prepared = false;
    provider.preparePage(page, [&] { prepared = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return prepared; }, std::chrono::seconds(10)));
    // The error is read after the completion, so it belongs to the page just prepared.
    const auto error = provider.preparedPageError();
    if (page == 1) {
      // The message is streamed only when the expectation fails, and then error holds a value, so
      // dereferencing it is valid.
      EXPECT_FALSE(error) << *error;
    } else {
      ASSERT_TRUE(error);
      EXPECT_NE(error->find("damaged.png"), std::string::npos) << *error;
    }
  }
  // The factory is called at once for a worker drawer; that drawer reports its own last error
  // apart from the provider's prepared page.
  auto drawer = provider.threadDrawers()();
  ASSERT_NE(drawer, nullptr);
  auto context = gfx::BitmapContext::create({50, 50});
  drawer->drawPageInRect(2, *context, {0, 0, 50, 50});
  ASSERT_TRUE(drawer->lastPageError());
  EXPECT_NE(drawer->lastPageError()->find("damaged.png"), std::string::npos) << *drawer->lastPageError();
}

TEST(PhotoPageProviderTest, TwoPassesGiveTheSamePages) {
  test::SelectedPrinter selected(30);
  test::TempDir pictures;
  for (auto name : {"1.png", "2.png"}) {
    std::vector<uint8_t> png = gfx::PngCodec::encode(photo(60, 40));
    test::writeFile(pictures / name, std::string(png.begin(), png.end()));
  }
  PhotoPageProvider provider(std::make_shared<PhonePhotoCache>(gfx::PhotoLibrary(pictures.path()).fetchAssets(),
                                                               std::vector<int64_t>{1, 0}));
  std::vector<gfx::Image> preview = test::renderAll(provider, {100, 100}, {5, 5, 90, 90});
  // The second pass re-runs start, counting and drawing, and must give the same pixels as the
  // first.
  std::vector<gfx::Image> print = test::renderAll(provider, {100, 100}, {5, 5, 90, 90});
  ASSERT_EQ(preview.size(), 2u);
  ASSERT_EQ(print.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(test::samePixels(preview[i], print[i]));
    // Each page must actually show its photo, so the equal-pixel check is not passing on two blank
    // pages.
    EXPECT_FALSE(test::inkBounds(print[i]).isEmpty());
  }
}

// Photos a source hands out on the main queue only.
class MainQueueCache : public PhotoCache {
 public:
  uint64_t count() override { return 1; }
  // The photo is handed over through the completion, and the provider offers no thread drawers for
  // this cache.
  void resolveImage(int32_t, Completion completion) override { completion(photo(10, 10)); }
};

TEST(PhotoPageProviderTest, DrawersOnSeveralThreadsAtOnceDrawWhatTheProviderDraws) {
  test::SelectedPrinter selected(30);
  // At 30 dpi this is a 120 x 180 box.
  selected.profile->setPhotoSize({1016, 1524});
  test::TempDir pictures;
  for (auto [name, width, height] : {std::tuple{"1.png", 60, 40}, {"2.png", 30, 50}, {"3.png", 80, 80}}) {
    std::vector<uint8_t> png = gfx::PngCodec::encode(photo(width, height));
    test::writeFile(pictures / name, std::string(png.begin(), png.end()));
  }
  const gfx::Size size{200, 200};
  const gfx::Rect rect{5, 5, 190, 190};
  auto cache = std::make_shared<PhonePhotoCache>(gfx::PhotoLibrary(pictures.path()).fetchAssets(),
                                                 std::vector<int64_t>{2, 0, 1});
  PhotoPageProvider provider(cache);
  std::vector<gfx::Image> alone = test::renderAll(provider, size, rect);
  ASSERT_EQ(alone.size(), 3u);
  // renderAll ended with finish, so the provider is started again before drawers are requested.
  provider.start();
  test::expectSameDrawingsOnThreads(provider.threadDrawers(), alone, size, rect);

  PhotoPageProvider single(std::make_shared<SinglePhotoCache>(photo(60, 40)));
  // A single-photo cache also gives thread drawers that match its own pass.
  test::expectSameDrawingsOnThreads(single.threadDrawers(), test::renderAll(single, size, rect), size, rect);

  // A photo gone since it was chosen leaves its page blank on a worker too.
  auto log = test::CapturingLogSink::install();
  // Page 1 is 3.png, which a new drawer loads only when it draws, so removing the file now leaves
  // that page blank.
  std::filesystem::remove(pictures / "3.png");
  std::unique_ptr<PageDrawer> drawer = provider.threadDrawers()();
  auto context = gfx::BitmapContext::create(size);
  context->fillRect({0, 0, size.width, size.height}, gfx::Color::white());
  drawer->drawPageInRect(1, *context, rect);
  EXPECT_EQ(test::inkBounds(context->image()), gfx::Rect());
  EXPECT_TRUE(log->contains("Cannot load photo"));

  // Both a main-queue-only cache and a missing cache give an empty factory.
  EXPECT_FALSE(PhotoPageProvider(std::make_shared<MainQueueCache>()).threadDrawers());
  EXPECT_FALSE(PhotoPageProvider().threadDrawers());
}

}  // namespace
}  // namespace quorlane

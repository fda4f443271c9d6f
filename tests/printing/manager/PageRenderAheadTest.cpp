// Pages rendered ahead: handed over only to the requests they were made for,
// in the order of the requests whatever order the renders finish in, never
// two renders at once for main-thread content, nothing delivered after a drop.

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/ImagePool.h"
#include "printing/manager/PageRenderAhead.h"

namespace quorlane {
namespace {

// Renders that finish when the test says so; each image is 1 pixel wide and
// `page` pixels high so deliveries can be told apart.
struct HeldRenders {
  // One render the PageRenderAhead under test has started; its completion is held until finish()
  // calls it.
  struct Render {
    int64_t page;
    PageRenderAhead::ImageCompletion completion;
    bool finished = false;
  };
  std::vector<Render> started;

  PageRenderAhead::Render renderer() {
    // Starting a render only records it. Nothing is delivered until the test calls finish, so the
    // test controls the order in which renders end.
    return [this](int64_t page, gfx::Size, PageRenderAhead::ImageCompletion completion) {
      started.push_back({page, std::move(completion)});
    };
  }
  void finish(size_t index) {
    ASSERT_LT(index, started.size());
    ASSERT_FALSE(started[index].finished);
    started[index].finished = true;
    // The completion is moved into a local before the call, because a call that starts another
    // render grows `started` and could move the element it came from; the slot is also left empty.
    auto completion = std::move(started[index].completion);
    // The image height carries the page number, which Recorder reads back.
    completion(gfx::Image::create(1, int(started[index].page)));
  }
  void finishNext() {
    for (size_t i = 0; i < started.size(); ++i) {
      // Finishes the oldest render still in flight.
      if (!started[i].finished) return finish(i);
    }
    FAIL() << "no render in flight";
  }
  size_t inFlight() const {
    size_t count = 0;
    for (const auto& render : started) count += render.finished ? 0 : 1;
    return count;
  }
  std::vector<int64_t> pages() const {
    std::vector<int64_t> result;
    for (const auto& render : started) result.push_back(render.page);
    return result;
  }
};

constexpr gfx::Size kPage{100, 200};

struct Recorder {
  std::vector<int> delivered;
  PageRenderAhead::ImageCompletion operator()() {
    // Each call makes a fresh completion. A null image is recorded as 0 and any other image as its
    // height, which is the page number.
    return [this](gfx::Image image) { delivered.push_back(image.isNull() ? 0 : image.height()); };
  }
};

TEST(PageRenderAheadTest, MainThreadContentRendersOnePageAheadOneAtATime) {
  HeldRenders renders;
  PageRenderAhead ahead(renders.renderer());
  Recorder record;

  // Done before the request, and still rendering when it arrives.
  ahead.renderAhead({2}, kPage);
  renders.finishNext();
  ahead.requestPage(2, kPage, record());
  EXPECT_EQ(record.delivered, std::vector<int>{2});
  // Only page 3 is started after this; page 4 is never rendered, as the pages() check below shows.
  ahead.renderAhead({3, 4}, kPage);  // one page ahead at most
  ahead.requestPage(3, kPage, record());
  EXPECT_EQ(record.delivered.size(), 1u);
  renders.finishNext();
  EXPECT_EQ(record.delivered, (std::vector<int>{2, 3}));
  EXPECT_EQ(renders.pages(), (std::vector<int64_t>{2, 3})) << "no page rendered twice";
  EXPECT_FALSE(ahead.holdsPage());
}

TEST(PageRenderAheadTest, AnotherRequestWaitsForTheRenderInFlightThenRendersItsOwnPage) {
  struct Case {
    const char* name;
    bool finishedFirst;
    gfx::Size size;
  };
  // In each case page 5 at kPage is rendered ahead, and the request is for page 7 or for page 5 at
  // 50 × 50, so the held render cannot serve it. The new render waits until the first one ends,
  // and the first one's image is never delivered.
  for (const auto& c : {Case{"other page, in flight", false, kPage}, Case{"other page, done", true, kPage},
                        Case{"same page, other size", false, {50, 50}}}) {
    SCOPED_TRACE(c.name);
    HeldRenders renders;
    PageRenderAhead ahead(renders.renderer());
    Recorder record;
    ahead.renderAhead({5}, kPage);
    if (c.finishedFirst) renders.finishNext();
    const int64_t asked = c.size == kPage ? 7 : 5;
    ahead.requestPage(asked, c.size, record());
    if (!c.finishedFirst) {
      EXPECT_EQ(renders.inFlight(), 1u) << "one render at a time";
      renders.finishNext();
    }
    ASSERT_EQ(renders.started.size(), 2u);
    EXPECT_EQ(renders.started[1].page, asked);
    // The render made ahead is discarded, not given to this request.
    EXPECT_TRUE(record.delivered.empty());
    renders.finishNext();
    EXPECT_EQ(record.delivered, std::vector<int>{int(asked)});
  }
}

TEST(PageRenderAheadTest, OverlappingRendersAreDeliveredInRequestOrder) {
  HeldRenders renders;
  PageRenderAhead ahead(renders.renderer());
  // With these limits three pages are kept ahead and their renders run together.
  ahead.setLimits(3, true);
  Recorder record;

  ahead.requestPage(1, kPage, record());
  ahead.renderAhead({2, 3, 4, 5}, kPage);
  EXPECT_EQ(renders.pages(), (std::vector<int64_t>{1, 2, 3, 4})) << "three ahead, all at once";
  EXPECT_EQ(ahead.pagesHeld(), 3u);

  // finish takes an index into `started`, not a page number: index 2 is page 3.
  renders.finish(2);  // page 3 first
  renders.finish(1);
  EXPECT_TRUE(record.delivered.empty()) << "page 1 is still rendering";
  renders.finish(0);
  EXPECT_EQ(record.delivered, std::vector<int>{1});

  ahead.requestPage(2, kPage, record());
  ahead.requestPage(3, kPage, record());
  ahead.requestPage(4, kPage, record());
  EXPECT_EQ(record.delivered, (std::vector<int>{1, 2, 3})) << "page 4 answers once it is drawn";
  ahead.renderAhead({5, 6}, kPage);
  renders.finish(4);  // page 5 before page 4
  EXPECT_EQ(record.delivered, (std::vector<int>{1, 2, 3}));
  renders.finish(3);
  EXPECT_EQ(record.delivered, (std::vector<int>{1, 2, 3, 4}));
  ahead.requestPage(5, kPage, record());
  EXPECT_EQ(record.delivered, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(renders.pages(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6})) << "no page rendered twice";

  // The job turns another way: what was ahead is dropped, the request served.
  ahead.requestPage(9, kPage, record());
  EXPECT_EQ(renders.pages().back(), 9);
  EXPECT_EQ(ahead.pagesHeld(), 0u);
  // Index 5 is page 6, which was dropped; index 6 is page 9, which reaches its request.
  renders.finish(5);
  renders.finish(6);
  EXPECT_EQ(record.delivered.back(), 9);
  EXPECT_EQ(record.delivered.size(), 6u) << "the dropped page 6 goes to nobody";
}

TEST(PageRenderAheadTest, ADropDeliversNothingAndLetsGoOfTheRasters) {
  gfx::ImagePool pool(4);
  std::vector<PageRenderAhead::ImageCompletion> held;
  PageRenderAhead ahead([&](int64_t, gfx::Size, PageRenderAhead::ImageCompletion completion) {
    held.push_back(std::move(completion));
  });
  ahead.setLimits(2, true);
  int delivered = 0;
  ahead.requestPage(1, kPage, [&](gfx::Image) { ++delivered; });
  ahead.renderAhead({2, 3}, kPage);
  ASSERT_EQ(held.size(), 3u);
  gfx::Image rasters[] = {pool.take(10, 10), pool.take(10, 10), pool.take(10, 10)};
  ASSERT_EQ(pool.size(), 3u);
  // held[1] belongs to page 2, the first page rendered ahead.
  held[1](std::move(rasters[1]));  // one done ahead, two still drawing
  ahead.drop();
  EXPECT_FALSE(ahead.holdsPage());
  // Dropping does not stop the two renders still running; they are counted until their completions
  // come back.
  EXPECT_EQ(ahead.rendersInFlight(), 2u);
  held[0](std::move(rasters[0]));
  held[2](std::move(rasters[2]));
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(ahead.rendersInFlight(), 0u);
  EXPECT_FALSE(ahead.holdsPage()) << "a late render is not kept either";
  // The test reads pool.size() as the number of rasters the pool has made, so a dropped image that
  // went back to the pool leaves it at 3.
  EXPECT_EQ(pool.size(), 3u);
  std::vector<gfx::Image> again;
  for (int i = 0; i < 3; ++i) again.push_back(pool.take(10, 10));
  EXPECT_EQ(pool.size(), 3u) << "every raster came back: none had to be made anew";
}

}  // namespace
}  // namespace quorlane

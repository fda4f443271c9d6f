// The page rendered ahead: handed over only to the request it was made for,
// never two renders at once, nothing delivered after a drop.

#include <gtest/gtest.h>

#include <vector>

#include "printing/manager/PageRenderAhead.h"

namespace quorlane {
namespace {

// Renders that finish when the test says so; each image is 1 pixel wide and
// `page` pixels high so deliveries can be told apart.
struct HeldRenders {
  struct Render {
    int64_t page;
    PageRenderAhead::ImageCompletion completion;
  };
  std::vector<Render> started;
  size_t finished = 0;

  PageRenderAhead::Render renderer() {
    return [this](int64_t page, gfx::Size, PageRenderAhead::ImageCompletion completion) {
      started.push_back({page, std::move(completion)});
    };
  }
  void finishNext() {
    ASSERT_LT(finished, started.size());
    auto& render = started[finished++];
    render.completion(gfx::Image::create(1, int(render.page)));
  }
  size_t inFlight() const { return started.size() - finished; }
};

constexpr gfx::Size kPage{100, 200};

TEST(PageRenderAheadTest, APageRenderedAheadGoesToTheRequestForIt) {
  HeldRenders renders;
  PageRenderAhead ahead(renders.renderer());
  std::vector<int> delivered;
  auto record = [&](gfx::Image image) { delivered.push_back(image.height()); };

  // Done before the request, and still rendering when it arrives.
  ahead.renderAhead(2, kPage);
  renders.finishNext();
  ahead.requestPage(2, kPage, record);
  EXPECT_EQ(delivered, std::vector<int>{2});
  ahead.renderAhead(3, kPage);
  ahead.renderAhead(4, kPage);  // one page ahead at most
  ahead.requestPage(3, kPage, record);
  EXPECT_EQ(delivered.size(), 1u);
  renders.finishNext();
  EXPECT_EQ(delivered, (std::vector<int>{2, 3}));
  EXPECT_EQ(renders.started.size(), 2u) << "no page rendered twice";
  EXPECT_FALSE(ahead.holdsPage());
}

TEST(PageRenderAheadTest, AnotherRequestWaitsForTheRenderInFlightThenRendersItsOwnPage) {
  struct Case {
    const char* name;
    bool finishedFirst;
    gfx::Size size;
  };
  for (const auto& c : {Case{"other page, in flight", false, kPage}, Case{"other page, done", true, kPage},
                        Case{"same page, other size", false, {50, 50}}}) {
    SCOPED_TRACE(c.name);
    HeldRenders renders;
    PageRenderAhead ahead(renders.renderer());
    std::vector<int> delivered;
    ahead.renderAhead(5, kPage);
    if (c.finishedFirst) renders.finishNext();
    const int64_t asked = c.size == kPage ? 7 : 5;
    ahead.requestPage(asked, c.size, [&](gfx::Image image) { delivered.push_back(image.height()); });
    if (!c.finishedFirst) {
      EXPECT_EQ(renders.inFlight(), 1u) << "one render at a time";
      renders.finishNext();
    }
    ASSERT_EQ(renders.started.size(), 2u);
    EXPECT_EQ(renders.started[1].page, asked);
    EXPECT_TRUE(delivered.empty());
    renders.finishNext();
    EXPECT_EQ(delivered, std::vector<int>{int(asked)});
  }
}

TEST(PageRenderAheadTest, ADroppedPageIsNeverDelivered) {
  HeldRenders renders;
  PageRenderAhead ahead(renders.renderer());
  int delivered = 0;
  ahead.renderAhead(2, kPage);
  ahead.requestPage(2, kPage, [&](gfx::Image) { ++delivered; });
  ahead.drop();
  EXPECT_FALSE(ahead.holdsPage());
  renders.finishNext();
  EXPECT_EQ(delivered, 0);
  EXPECT_FALSE(ahead.holdsPage()) << "a late render is not kept either";
}

}  // namespace
}  // namespace quorlane

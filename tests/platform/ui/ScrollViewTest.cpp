// Dragging a scroll view: overscroll while the finger is down, the order of
// the delegate calls, springing back unless an inset holds the content, and
// zooming.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {
namespace {

// Pull-to-refresh as the screens do it: past -65 on release, hold the
// content with a 65-point inset.
class PullToRefresh : public ScrollViewDelegate {
 public:
  std::vector<std::string> calls;
  double lowest = 0;
  bool holdOnRelease = true;
  void scrollViewDidScroll(ScrollView& s) override {
    if (calls.empty() || calls.back() != "scroll") calls.push_back("scroll");
    if (s.isDragging()) lowest = std::min(lowest, s.contentOffset().y);
  }
  void scrollViewDidEndDragging(ScrollView& s, bool) override {
    calls.push_back("endDragging");
    if (holdOnRelease && s.contentOffset().y < -65) s.setContentInset({65, 0, 0, 0});
  }
};

class ScrollViewTest : public UiFixture {
 protected:
  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect{0, 0, 375, 400});
  std::shared_ptr<PullToRefresh> delegate = std::make_shared<PullToRefresh>();
  void SetUp() override {
    scroll->setContentSize({375, 1000});
    scroll->setDelegate(delegate);
    driver.window().addSubview(scroll);
  }
};

TEST_F(ScrollViewTest, PullsPastTheTopWhileDraggingAndHoldsWithAnInset) {
  driver.drag(scroll.get(), 0, 100, /*release=*/false);
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_LT(delegate->lowest, -65);
  driver.dragEnd();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"scroll", "endDragging", "scroll"}));
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_EQ(scroll->contentOffset().y, -65);
  // Taking the inset away lets the content go back to the top.
  scroll->setContentInset({});
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, SpringsBackIntoRangeOnRelease) {
  delegate->holdOnRelease = false;
  driver.drag(scroll.get(), 0, 100);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  driver.drag(scroll.get(), 0, -150);
  EXPECT_EQ(scroll->contentOffset().y, 150);
  // Far past the end springs back to the last page.
  scroll->setContentOffset({0, 550});
  driver.drag(scroll.get(), 0, -150);
  EXPECT_EQ(scroll->contentOffset().y, 600);
  // Without bouncing the content never leaves its range.
  scroll->setBounces(false);
  driver.drag(scroll.get(), 0, -100, false);
  EXPECT_EQ(scroll->contentOffset().y, 600);
  driver.dragEnd();
}

TEST_F(ScrollViewTest, InsetSetBeforeLayoutShowsTheAreaAboveTheContent) {
  auto fresh = std::make_shared<ScrollView>(Rect{0, 0, 375, 400});
  fresh->setContentSize({375, 1000});
  fresh->setContentInset({44, 0, 0, 0});
  EXPECT_EQ(fresh->contentOffset().y, -44);
  driver.window().addSubview(fresh);
  driver.runUntilIdle();
  fresh->setContentInset({20, 0, 0, 0});
  EXPECT_EQ(fresh->contentOffset().y, -20);
}

TEST_F(ScrollViewTest, WheelAndDisabledScrolling) {
  driver.wheel({100, 100}, 0, 120);
  EXPECT_EQ(scroll->contentOffset().y, 120);
  driver.wheel({100, 100}, 0, 5000);
  EXPECT_EQ(scroll->contentOffset().y, 600);
  scroll->setScrollEnabled(false);
  driver.drag(scroll.get(), 0, 200);
  EXPECT_EQ(scroll->contentOffset().y, 600);
}

class Zooming : public ScrollViewDelegate {
 public:
  std::shared_ptr<View> page = std::make_shared<View>(Rect{0, 0, 300, 400});
  int zooms = 0;
  View* viewForZoomingInScrollView(ScrollView&) override { return page.get(); }
  void scrollViewDidZoom(ScrollView&) override { ++zooms; }
};

TEST_F(ScrollViewTest, ZoomScalesTheZoomViewAndTheContent) {
  auto zooming = std::make_shared<Zooming>();
  scroll->setDelegate(zooming);
  scroll->addSubview(zooming->page);
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);
  scroll->setZoomScale(2);
  EXPECT_EQ(zooming->page->frame(), Rect(0, 0, 600, 800));
  EXPECT_EQ(scroll->contentSize(), (Size{600, 800}));
  scroll->setZoomScale(10);
  EXPECT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(zooming->zooms, 2);
}

}  // namespace
}  // namespace quorlane::ui

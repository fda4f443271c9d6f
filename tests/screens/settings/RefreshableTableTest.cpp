// The refreshable list driven by real drags through the headless driver,
// with a small subclass standing in for the mailbox screen.

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/ScreenFixture.h"
#include "screens/controllers/MoreTableViewController.h"
#include "screens/controls/TableFooterDragRefreshView.h"

namespace quorlane {
namespace {

class PagedList : public MoreTableViewController {
 public:
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return rows; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
  }
  void startUpdate() override {
    MoreTableViewController::startUpdate();
    ++updates;
  }
  void startLoadMore() override {
    MoreTableViewController::startLoadMore();
    ++loads;
  }
  bool canLoadMore() override { return more; }

  int rows = 3;
  bool more = true;
  int updates = 0;
  int loads = 0;
};

class RefreshableTableTest : public ScreenFixture {
 public:
  RefreshableTableTest() {
    showAsRoot(list);
    list->tableView()->reloadData();
    driver.runUntilIdle();
  }
  ui::TableView& table() { return *list->tableView(); }
  std::string headerText() { return list->header()->statusLabel()->text(); }
  std::string footerText() { return list->footer()->statusLabel()->text(); }
  // Pulls the list by `dy` (positive: down) and keeps the finger down.
  void pull(double dy) { ASSERT_TRUE(driver.drag(&table(), 0, dy, false)); }

  std::shared_ptr<PagedList> list = std::make_shared<PagedList>();
};

TEST_F(RefreshableTableTest, ReleasingExactlyAtTheThresholdRefreshes) {
  EXPECT_EQ(headerText(), "Pull down to update...");
  EXPECT_EQ(list->header()->frame(), (ui::Rect{0, -table().height(), table().width(), table().height()}));
  pull(64);
  EXPECT_EQ(table().contentOffset().y, -64);
  EXPECT_EQ(headerText(), "Pull down to update...");
  driver.touchMove({table().width() / 2, driver.frameInWindow(&table()).center().y + 65});
  EXPECT_EQ(table().contentOffset().y, -65);
  EXPECT_EQ(headerText(), "Pull down to update...");  // arming needs more than 65
  driver.dragEnd();
  EXPECT_EQ(list->updates, 1);
  EXPECT_TRUE(list->isLoading());
  EXPECT_EQ(headerText(), "Updating...");
  EXPECT_EQ(table().contentInset().top, MoreTableViewController::kRefreshInset);

  // Drags while loading change nothing.
  pull(120);
  EXPECT_EQ(headerText(), "Updating...");
  driver.dragEnd();
  pull(-200);
  driver.dragEnd();
  EXPECT_EQ(list->updates, 1);
  EXPECT_EQ(list->loads, 0);

  list->finishLoad();
  driver.advance(1);
  EXPECT_FALSE(list->isLoading());
  EXPECT_EQ(headerText(), "Pull down to update...");
  EXPECT_EQ(table().contentInset().top, list->topInset());

  list->setLastUpdate(std::nullopt);
  EXPECT_EQ(list->header()->lastUpdatedLabel()->text(), "Last updated: never");
}

TEST_F(RefreshableTableTest, ShortContentArmsTheFooterFiftyPointsPastTheTop) {
  const double content = table().contentSize().height;
  ASSERT_LT(content, table().height());
  pull(-49);
  EXPECT_EQ(footerText(), "Pull up to load more...");
  driver.touchMove({table().width() / 2, driver.frameInWindow(&table()).center().y - 50});
  EXPECT_EQ(footerText(), "Release to load more...");
  EXPECT_EQ(list->footer()->arrowImage()->top(), 0);
  driver.dragEnd();
  EXPECT_EQ(list->loads, 1);
  EXPECT_EQ(footerText(), "Loading...");
  // The gap below the short content is held open too.
  EXPECT_EQ(table().contentInset().bottom, table().height() - content + MoreTableViewController::kLoadMoreInset);

  // The last page: the footer goes and pulling up does nothing.
  list->more = false;
  list->rows = 30;
  list->finishLoad();
  driver.advance(1);
  EXPECT_TRUE(list->footer()->isHidden());
  EXPECT_EQ(list->footer()->top(), table().contentSize().height);
  pull(-2000);
  driver.dragEnd();
  EXPECT_EQ(list->loads, 1);
}

// The wheel reaches the ends as a drag does: the notch that brings the end
// of a long list into view fetches the next page, once; a notch down on a
// short list does the same; a notch up with the list at its top refreshes,
// while reaching the top from below does not. With no further page, the end
// loads nothing.
TEST_F(RefreshableTableTest, TheWheelLoadsAtTheEndAndRefreshesPastTheTop) {
  const ui::Point middle = driver.frameInWindow(&table()).center();
  auto notches = [&](int count, double dy) {
    for (int i = 0; i < count; ++i) driver.wheel(middle, 0, dy);
  };
  const struct {
    const char* name;
    int rows;
    bool more;
    int loads;
  } cases[] = {{"long list", 40, true, 1}, {"short list", 3, true, 1}, {"last page", 40, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list = std::make_shared<PagedList>();
    list->rows = c.rows;
    list->more = c.more;
    showAsRoot(list);
    // The first page has come, as a subclass tells it.
    list->finishLoad();
    driver.advance(1);
    const double end = table().maximumContentOffset().y;
    // Every notch short of the end only scrolls.
    while (table().contentOffset().y + 40 < end) {
      notches(1, 40);
      ASSERT_EQ(list->loads, 0) << "at " << table().contentOffset().y;
    }
    notches(3, 40);
    EXPECT_EQ(list->loads, c.loads);
    EXPECT_EQ(list->isLoading(), c.loads == 1);
    if (c.loads) {
      driver.advance(1);
      EXPECT_TRUE(driver.isOnScreen(list->footer()->statusLabel().get())) << "the footer tells of the load";
      EXPECT_EQ(footerText(), "Loading...");
      list->finishLoad();
      driver.advance(1);
    }
    // Back up to the top, then one notch on.
    while (table().contentOffset().y > table().minimumContentOffset().y) notches(1, -40);
    EXPECT_EQ(list->updates, 0) << "reaching the top is no pull";
    notches(1, -40);
    EXPECT_EQ(list->updates, 1);
    EXPECT_EQ(headerText(), "Updating...");
    notches(2, -40);
    EXPECT_EQ(list->updates, 1) << "once while it loads";
  }
}

}  // namespace
}  // namespace quorlane

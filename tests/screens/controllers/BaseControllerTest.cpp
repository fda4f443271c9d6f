// The list-screen bases: the table they make, the empty message and the
// loading box of screens that fill their list asynchronously.

#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controllers/ActivityTableViewController.h"

namespace quorlane {
namespace {

// A list that has rows once its load has ended.
class LoadingList : public ActivityTableViewController {
 public:
  // There are no rows until the test fills rows and reloads.
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return int(rows.size()); }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                     const ui::IndexPath& path) override {
    // Builds a new cell for each row without reuse, which is enough for two rows.
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    cell->textLabel()->setText(rows[size_t(path.row)]);
    return cell;
  }
  std::vector<std::string> rows;
};

class BaseControllerTest : public ScreenFixture {
 protected:
  void SetUp() override {
    list = std::make_shared<LoadingList>();
    list->setTitle("Shares");
    showAsRoot(std::make_shared<CustomNavigationController>(list));
  }
  // Counts as loading only when the box is visible and its indicator is animating, so hiding
  // either one ends it.
  bool loading() const { return !list->activityView()->isHidden() && list->activityIndicator()->isAnimating(); }
  std::shared_ptr<LoadingList> list;
};

TEST_F(BaseControllerTest, TheTableFillsTheScreenAndTheBoxSitsInTheMiddle) {
  auto& table = list->tableView();
  // The table fills the 667-point phone screen below the 44-point bar, giving 623. The controller
  // is its data source and delegate.
  EXPECT_EQ(frameOf(table), (ui::Rect{0, 44, 375, 623}));
  EXPECT_EQ(table->dataSource().lock(), list);
  EXPECT_EQ(table->tableDelegate().lock(), list);
  EXPECT_EQ(table->separatorInset(), ui::EdgeInsets{});
  EXPECT_NE(table->tableFooterView(), nullptr);
  // The 60 by 60 box is centred in the table: x = 157.5, y = 44 + 281.5 = 325.5.
  EXPECT_EQ(frameOf(list->activityView()), (ui::Rect{(375 - 60) / 2.0, 44 + (623 - 60) / 2.0, 60, 60}));
  // The box is already showing before startActivity is called.
  EXPECT_TRUE(loading());
  EXPECT_FALSE(driver.isOnScreen(list->emptyLabel().get()));
}

TEST_F(BaseControllerTest, FinishingShowsRowsOrTheMessage) {
  // Each case sets whether the load is reported empty, an optional error, and the message and row
  // count expected after the finish.
  struct Case {
    bool emptySet;
    std::optional<std::string> error;
    bool messageShown;
    std::string message;
    int rows;
  };
  // Only a non-empty load without an error shows the two rows. An error replaces the label text,
  // and an empty set without an error keeps "No printers found".
  const Case cases[] = {
      {false, std::nullopt, false, "No printers found", 2},
      {false, "SMB error: 13", true, "SMB error: 13", 0},
      {true, std::nullopt, true, "No printers found", 0},
      {true, "Access denied", true, "Access denied", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Resets the label, the rows and the table so that each case starts from the same empty state.
    list->emptyLabel()->setText("No printers found");
    list->rows.clear();
    list->tableView()->reloadData();
    driver.runUntilIdle();
    list->startActivity();
    list->rows = {"Laser", "Inkjet"};
    // Loads end on other threads.
    std::thread([&] { list->finishActivityWithEmptySet(c.emptySet, c.error); }).join();
    EXPECT_TRUE(loading());  // nothing happens before the main thread runs
    driver.runUntilIdle();
    EXPECT_FALSE(loading());
    EXPECT_EQ(driver.isOnScreen(list->emptyLabel().get()), c.messageShown);
    EXPECT_EQ(list->emptyLabel()->text(), c.message);
    EXPECT_EQ(list->tableView()->visibleCells().size(), size_t(c.rows));
  }
}

}  // namespace
}  // namespace quorlane

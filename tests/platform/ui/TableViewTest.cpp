// Tables: only visible rows get cells, cells are reused by identifier,
// selection through taps, row updates and data sources that misbehave.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableSectionIndex.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "support/CapturingLogSink.h"

namespace quorlane::ui {
namespace {

// Table controller with a set row count, whose hooks record what the table asks for and does, plus
// switches that make it misbehave.
class RowsController : public TableViewController {
 public:
  explicit RowsController(int rows, TableViewStyle style = TableViewStyle::Plain)
      : TableViewController(style), rows(rows) {}
  int rows;
  int cellsAnswered = 0;  // how many rows asked for a cell
  // When true, cellForRow counts the request and then returns no cell.
  bool answerNothing = false;
  // The row whose willSelect answer is nullopt, which vetoes its selection.
  std::optional<int> vetoRow;
  std::vector<int> selected;
  // Distinct rows ever asked for, so its size counts rows built at least once.
  std::set<int> asked;
  // The canMove answer, which cells only pick up after reloadData.
  bool movable = false;
  std::vector<std::pair<int, int>> moves;

  int tableView_numberOfRowsInSection(TableView&, int) override { return rows; }
  // Counting happens before the answerNothing check, so requests answered with nullptr are counted
  // too.
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    asked.insert(path.row);
    ++cellsAnswered;
    if (answerNothing) return nullptr;
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "row");
    // The text is set on every call, so a reused cell shows its current row.
    cell->textLabel()->setText("Row " + std::to_string(path.row));
    return cell;
  }
  std::optional<IndexPath> tableView_willSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
    if (vetoRow && *vetoRow == path.row) return std::nullopt;
    return path;
  }
  void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path.row); }
  bool tableView_canMoveRowAtIndexPath(TableView&, const IndexPath&) override { return movable; }
  void tableView_moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override {
    moves.emplace_back(from.row, to.row);
  }
};

class TableViewTest : public UiFixture {
 protected:
  // 5000 rows of 44 points each give 220000 points of content.
  std::shared_ptr<RowsController> controller = std::make_shared<RowsController>(5000);
  void SetUp() override { driver.setRootViewController(controller); }
  TableView& table() { return *controller->tableView(); }
};

TEST_F(TableViewTest, BuildsOnlyVisibleRowsAndReusesCells) {
  // 667 points of 44-point rows: rows 0 to 15 are on screen.
  EXPECT_EQ(controller->asked.size(), 16u);
  // The content height is the row count times the default 44-point row height.
  EXPECT_EQ(table().contentSize().height, 5000 * 44);
  // 300 jumps of 700 points reach offset 209300, still inside the 220000 points. Each jump is
  // longer than the 667-point screen, so about 16 fresh rows are asked for per step, roughly 4800
  // requests, while at most 40 cells may be created.
  for (int i = 0; i < 300; ++i) {
    table().setContentOffset({0, double(i) * 700});
    driver.runUntilIdle();
  }
  EXPECT_LE(table().cellsCreated(), 40u);
  EXPECT_GE(controller->cellsAnswered, 3000);
  auto cells = table().visibleCells();
  ASSERT_FALSE(cells.empty());
  // Reused cells show their current row, not an old one.
  auto first = table().indexPathsForVisibleRows().front();
  EXPECT_EQ(table().cellForRowAtIndexPath(first)->textLabel()->text(), "Row " + std::to_string(first.row));
  // A point 1 point into the first visible row maps back to that row's index path.
  EXPECT_EQ(table().indexPathForRowAtPoint({10, first.row * 44.0 + 1}), first);
}

TEST_F(TableViewTest, TapSelectsUnlessVetoedOrTakenByAGesture) {
  ASSERT_TRUE(driver.tap(table(), {0, 2}));
  EXPECT_EQ(controller->selected, std::vector<int>{2});
  EXPECT_EQ(table().indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table().cellForRowAtIndexPath({0, 2})->isSelected());
  table().deselectRowAtIndexPath({0, 2}, true);
  EXPECT_FALSE(table().cellForRowAtIndexPath({0, 2})->isSelected());

  // Row 3's willSelect returns nullopt, so didSelect is not called and the list keeps its single
  // entry.
  controller->vetoRow = 3;
  driver.tap(table(), {0, 3});
  EXPECT_EQ(controller->selected.size(), 1u);

  // A tap recogniser on a cell takes the touch from the row.
  int recognised = 0;
  auto cell = table().cellForRowAtIndexPath({0, 4});
  // The recogniser fires on the tap but no selection is added and the cell is left unhighlighted.
  cell->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++recognised; }));
  driver.tap(cell.get());
  EXPECT_EQ(recognised, 1);
  EXPECT_EQ(controller->selected.size(), 1u);
  EXPECT_FALSE(cell->isHighlighted());
}

TEST_F(TableViewTest, HighlightFollowsTheFingerAndLabelsTurnWhite) {
  auto cell = table().cellForRowAtIndexPath({0, 1});
  Rect frame = driver.frameInWindow(cell.get());
  driver.touchDown(frame.center());
  EXPECT_TRUE(cell->isHighlighted());
  EXPECT_TRUE(cell->textLabel()->isHighlighted());
  // Dragging scrolls and cancels the row's touch.
  driver.touchMove({frame.midX(), frame.midY() - 40});
  EXPECT_FALSE(cell->isHighlighted());
  driver.touchUp({frame.midX(), frame.midY() - 40});
  EXPECT_TRUE(controller->selected.empty());
}

TEST_F(TableViewTest, RowsMoveByTheirGripOnlyWhileEditing) {
  // The grip is the cell's reorder control.
  auto grip = [&](int row) { return table().cellForRowAtIndexPath({0, row})->reorderControl(); };
  // Without editing there is no grip, and a drag at the right edge scrolls.
  controller->movable = true;
  // Flipping movable only shows up in cells after a reload.
  table().reloadData();
  driver.runUntilIdle();
  EXPECT_TRUE(grip(1)->isHidden());
  table().setEditing(true, false);
  driver.runUntilIdle();
  ASSERT_FALSE(grip(1)->isHidden());
  // While editing, the content view stops kReorderControlWidth points short of the table's right
  // edge to leave room for the grip.
  EXPECT_EQ(table().cellForRowAtIndexPath({0, 1})->contentView()->frame().maxX(),
            table().bounds().width() - TableViewCell::kReorderControlWidth);

  struct Case {
    int row;
    double dy;
    std::vector<std::pair<int, int>> moves;
  };
  // 88 points is two 44-point rows, so row 1 lands at 3. A drag of −400 points would pass the top
  // and stops at row 0. A 10-point nudge, well under a row's height, records no move.
  const Case cases[] = {
      {1, 88, {{1, 3}}},     // two rows down
      {3, -400, {{3, 0}}},   // past the top stops at the first row
      {2, 10, {}},           // a nudge leaves the row where it was
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    controller->moves.clear();
    ASSERT_TRUE(driver.drag(grip(c.row).get(), 0, c.dy));
    EXPECT_EQ(controller->moves, c.moves);
    // Each grip drag must leave the offset at 0 and select nothing.
    EXPECT_EQ(table().contentOffset().y, 0) << "dragging a grip must not scroll";
    EXPECT_TRUE(controller->selected.empty());
  }

  // Rows the data source keeps in place show no grip.
  controller->movable = false;
  table().reloadData();
  driver.runUntilIdle();
  EXPECT_TRUE(grip(1)->isHidden());
}

TEST_F(TableViewTest, MissingCellsAndBadUpdatesDoNotBreakTheTable) {
  auto log = test::CapturingLogSink::install();
  // With no cells answered, all 16 visible rows still get a cell and the table logs "no cell for
  // row".
  controller->answerNothing = true;
  table().reloadData();
  driver.runUntilIdle();
  EXPECT_EQ(table().visibleCells().size(), 16u);
  EXPECT_TRUE(log->contains("no cell for row"));

  controller->answerNothing = false;
  // Claims one insert but the data source grew by two: the table reloads.
  table().beginUpdates();
  controller->rows += 2;
  table().insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Fade);
  table().endUpdates();
  EXPECT_TRUE(log->contains("expected 5001"));
  EXPECT_EQ(table().numberOfRowsInSection(0), 5002);
  driver.runUntilIdle();
  // After the reload, row 0 is built again from the data source.
  EXPECT_EQ(table().cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Row 0");
}

TEST(TableViewCellLayout, AccessoriesNarrowTheContentView) {
  struct Case {
    TableViewCellAccessoryType type;
    double width;
  };
  // The cell's default width is 320 points. A disclosure indicator takes 33 of them, a checkmark
  // 39 and a detail button 45.
  const Case cases[] = {{TableViewCellAccessoryType::None, 320},
                        {TableViewCellAccessoryType::DisclosureIndicator, 287},
                        {TableViewCellAccessoryType::Checkmark, 281},
                        {TableViewCellAccessoryType::DetailButton, 275}};
  for (auto& c : cases) {
    TableViewCell cell(TableViewCellStyle::Default, "x");
    cell.setAccessoryType(c.type);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.contentView()->width(), c.width);
  }
  auto value1 = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "v");
  EXPECT_NE(value1->detailTextLabel(), nullptr);
  // Only Value1 cells have a detail label, and Default cells return nullptr.
  EXPECT_EQ(std::make_shared<TableViewCell>(TableViewCellStyle::Default, "d")->detailTextLabel(), nullptr);
}

// Four sections of 30 rows headed A to D, with index titles A to D plus "#".
TEST(TableViewSectionIndex, TitlesJumpToTheirSectionsAndStayInView) {
  ScopedVirtualClock clock;
  HeadlessDriver driver;
  class Sections : public TableViewController {
   public:
    std::vector<std::string> titles = {"A", "B", "C", "D", "#"};
    std::vector<int> selected;
    int numberOfSectionsInTableView(TableView&) override { return 4; }
    int tableView_numberOfRowsInSection(TableView&, int) override { return 30; }
    std::optional<std::string> tableView_titleForHeaderInSection(TableView&, int s) override {
      return std::string(1, char('A' + s));
    }
    std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView&, const IndexPath&) override {
      return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "c");
    }
    void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
      selected.push_back(path.section);
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles; }
    std::optional<int> tableView_sectionForSectionIndexTitle(TableView&, const std::string& title, int) override {
      // "#" maps to no section, so tapping it leaves the offset where the C tap put it.
      if (title == "#") return std::nullopt;  // stays where it is
      // For example, 'C' − 'A' = 2, the third section.
      return title[0] - 'A';
    }
  };
  auto controller = std::make_shared<Sections>();
  driver.setRootViewController(controller);
  TableView& table = *controller->tableView();
  auto index = table.sectionIndex();
  ASSERT_TRUE(index);
  // The index strip sits against the table's right edge.
  EXPECT_EQ(index->frame().maxX(), table.bounds().width());
  auto top = [&](int section) { return table.rectForHeaderInSection(section).y(); };

  ASSERT_TRUE(driver.tap("index.C"));
  EXPECT_EQ(table.contentOffset().y, top(2));
  // The strip's y follows the content offset, so it moves with the scroll and stays on screen.
  EXPECT_EQ(index->frame().y(), table.contentOffset().y) << "the strip stays in view";
  ASSERT_TRUE(driver.tap("index.#"));
  EXPECT_EQ(table.contentOffset().y, top(2));

  // Sliding along the strip passes each title on the way, and never scrolls by itself.
  ASSERT_TRUE(driver.drag(driver.find("index.A"), 0, 3 * 14));
  // A 3 × 14 = 42-point drag from A ends at D, section 3, and selects no row on the way.
  EXPECT_EQ(table.contentOffset().y, top(3));
  EXPECT_TRUE(controller->selected.empty());

  // Clearing the titles and reloading removes the strip and its "index." views.
  controller->titles.clear();
  table.reloadData();
  driver.runUntilIdle();
  EXPECT_FALSE(table.sectionIndex());
  EXPECT_EQ(driver.find("index.A"), nullptr);
}

// Grouped table: section 0 has two default-height rows under "General", and section 1 has three
// 60-point rows and no title.
TEST(TableViewGrouped, SectionsHeadersAndFooters) {
  ScopedVirtualClock clock;
  HeadlessDriver driver;
  class Sections : public TableViewController {
   public:
    Sections() : TableViewController(TableViewStyle::Grouped) {}
    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int tableView_numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 2 : 3; }
    std::optional<std::string> tableView_titleForHeaderInSection(TableView&, int s) override {
      return s == 0 ? std::optional<std::string>("General") : std::nullopt;
    }
    std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView&, const IndexPath&) override {
      return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "c");
    }
    std::optional<double> tableView_heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
      // nullopt keeps the default 44-point height for section 0.
      return p.section == 1 ? 60 : std::optional<double>();
    }
  };
  auto controller = std::make_shared<Sections>();
  driver.setRootViewController(controller);
  TableView& t = *controller->tableView();
  // The first header spans the full 375-point width at the top.
  EXPECT_EQ(t.rectForHeaderInSection(0), Rect(0, 0, 375, TableView::kGroupedHeaderHeight));
  Rect second = t.rectForRowAtIndexPath({1, 1});
  EXPECT_EQ(second.height(), 60);
  // The y sums section 0's header, its two 44-point rows, two footer heights and section 1's first
  // 60-point row.
  EXPECT_EQ(second.y(), TableView::kGroupedHeaderHeight + 2 * 44 + 2 * TableView::kGroupedFooterHeight + 60);
  EXPECT_NE(driver.find("General"), nullptr);
}

}  // namespace
}  // namespace quorlane::ui

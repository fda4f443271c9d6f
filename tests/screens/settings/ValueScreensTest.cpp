// The option value list, the settings cell and the custom paper size editor
// on their own.

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/ScreenFixture.h"
#include "screens/cells/SettingsCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/settings/EditingViewController.h"
#include "screens/settings/SettingValuesController.h"
#include "screens/settings/SizeEditController.h"

namespace quorlane {
namespace {

// Records the selected index of each list pick and the width and height of each size confirmation,
// in order.
struct Reports : SettingValuesControllerDelegate, SizeEditControllerDelegate {
  void settingValuesController_SelectedItem(SettingValuesController& list) override { picks.push_back(list.selectedIndex()); }
  void sizeEditController_Done(SizeEditController& editor) override { sizes.push_back({editor.width(), editor.height()}); }
  std::vector<int> picks;
  std::vector<std::pair<int, int>> sizes;
};

class ValueScreensTest : public ScreenFixture {
 public:
  // Each screen is pushed onto a fresh navigation stack over a plain root, so it has something to
  // pop back to; advance(1) lets the push slide finish.
  template <class T>
  void push(const std::shared_ptr<T>& screen) {
    navigation = std::make_shared<CustomNavigationController>(std::make_shared<CustomViewController>());
    showAsRoot(navigation);
    navigation->pushViewController(screen, true);
    driver.advance(1);
  }
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
  std::shared_ptr<CustomNavigationController> navigation;
};

TEST_F(ValueScreensTest, AListMarksItsRowAndReportsEveryTapWithoutMovingTheMark) {
  auto list = std::make_shared<SettingValuesController>();
  list->setDelegate(reports);
  list->setItems({"A", "B", "C"});
  // Index 7 lies past the three rows, so no row carries a checkmark.
  list->setSelectedIndex(7);  // outside the rows: nothing marked
  push(list);
  auto& table = *list->tableView();
  EXPECT_EQ(table.style(), ui::TableViewStyle::Grouped);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(table.cellForRowAtIndexPath({0, row})->accessoryType(), ui::TableViewCellAccessoryType::None);
  }
  // After setSelectedIndex, the table is reloaded and run until idle before its cells are read.
  list->setSelectedIndex(1);
  table.reloadData();
  driver.runUntilIdle();
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);

  // Both taps are reported, but the checkmark stays on row 1, where setSelectedIndex put it.
  ASSERT_TRUE(driver.tap(table, {0, 1}));
  ASSERT_TRUE(driver.tap(table, {0, 2}));
  EXPECT_EQ(reports->picks, (std::vector<int>{1, 2}));
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(navigation->topViewController(), list);  // the delegate pops it

  // An empty item list leaves section 0 with no rows.
  list->setItems({});
  table.reloadData();
  driver.runUntilIdle();
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
}

TEST_F(ValueScreensTest, ASettingsCellPlacesItsFieldAfterTheCaptionAndATapEditsIt) {
  auto editor = std::make_shared<SizeEditController>(ui::TableViewStyle::Grouped);
  push(editor);
  auto& cell = *editor->cellHeight();
  // The caption takes 80 points and the field starts 10 past it at 90; the field's width leaves
  // 100 of the content view, so a 300-point content view gives a 200-point field.
  EXPECT_EQ(cell.textWidth(), 80);
  EXPECT_EQ(cell.textField()->frame().x(), 90);
  EXPECT_EQ(cell.textField()->frame().width(), cell.contentView()->width() - 100);
  EXPECT_EQ(cell.textLabel()->text(), "Height");
  // The width field takes focus when the editor opens; tapping a row's caption moves focus to that
  // row's field and leaves no row selected.
  EXPECT_TRUE(editor->cellWidth()->textField()->isFirstResponder());
  ASSERT_TRUE(driver.tap(cell.textLabel().get()));
  EXPECT_TRUE(cell.textField()->isFirstResponder());
  EXPECT_FALSE(editor->tableView()->indexPathForSelectedRow());
}

TEST_F(ValueScreensTest, TheSizeEditorCapsSidesAndReturnConfirmsBoth) {
  auto editor = std::make_shared<SizeEditController>(ui::TableViewStyle::Grouped);
  editor->setDelegate(reports);
  push(editor);
  // Typing goes into the focused width field, and "1200" reads back as the 999 cap, while the
  // untouched height reads 0.
  driver.type("1200");
  EXPECT_EQ(editor->width(), 999);
  EXPECT_EQ(editor->height(), 0);  // empty
  ASSERT_TRUE(driver.tap(editor->cellHeight()->textField().get()));
  driver.type("297");
  // Return confirms both sides at once, and a later tap on Done reports again, making two reports.
  driver.pressReturn();
  EXPECT_EQ(reports->sizes, (std::vector<std::pair<int, int>>{{999, 297}}));
  ASSERT_TRUE(driver.tap(editor->doneButton().get()));
  EXPECT_EQ(reports->sizes.size(), 2u);
}

class TabletEditorTest : public ScreenFixture {
 public:
  TabletEditorTest() : ScreenFixture(ui::DeviceProfile::tablet()) {}
};

// view() loads each screen's views so the Done button would exist by now if the tablet profile
// made one.
TEST_F(TabletEditorTest, OnlyThePhoneHasADoneButton) {
  auto editor = std::make_shared<EditingViewController>(ui::TableViewStyle::Grouped);
  auto size = std::make_shared<SizeEditController>(ui::TableViewStyle::Grouped);
  editor->view();
  size->view();
  EXPECT_FALSE(editor->doneButton());
  EXPECT_FALSE(size->doneButton());
}

}  // namespace
}  // namespace quorlane

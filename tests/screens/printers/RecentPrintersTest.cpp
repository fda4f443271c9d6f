// The recent printers screen: its marks, a tap that selects, and removal in
// editing mode down to the empty list.

#include <gtest/gtest.h>

#include "PrinterScreensFixture.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/model/HXProfile.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/printers/HXPrintersController.h"
#include "screens/printers/RecentPrintersController.h"

namespace quorlane {
namespace {

class RecentPrintersTest : public PrinterScreensFixture {
 protected:
  // The profile is what puts a printer on the recent list; the record added without a profile in
  // the first test is not shown.
  std::shared_ptr<HXPrinter> addRecent(const std::string& address) {
    auto printer = add(address, "_ipp._tcp.");
    printer->setProfile(std::make_shared<HXProfile>());
    return printer;
  }
  void open() {
    screen = std::make_shared<RecentPrintersController>();
    showAsRoot(std::make_shared<CustomNavigationController>(screen));
  }
  ui::TableView& table() { return *screen->tableView(); }
  // A row counts as marked only if its cell is a PrinterCell with a checkmark accessory.
  std::vector<bool> checks() {
    std::vector<bool> out;
    for (int row = 0; row < table().numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<PrinterCell>(table().cellForRowAtIndexPath({0, row}));
      out.push_back(cell && cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark);
    }
    return out;
  }
  // Taps the row's delete control by the name a script uses.
  void remove(int row) {
    // Collects the visible delete controls in row order and taps the one for `row`. The test fails
    // first if there are not that many.
    auto controls = driver.findShowing("Delete");
    ASSERT_LT(size_t(row), controls.size());
    ASSERT_TRUE(driver.tap(controls[size_t(row)]));
    driver.runUntilIdle();
  }

  std::shared_ptr<RecentPrintersController> screen;
};

TEST_F(RecentPrintersTest, MarksFollowTheSelectionWhereverItIsMade) {
  auto first = addRecent("10.0.0.1:631");
  auto second = addRecent("10.0.0.2:631");
  add("10.0.0.3:631", "_ipp._tcp.");  // never used: not recent
  list().setSelectedPrinter(first);
  open();
  EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(screen->emptyLabel()->isHidden());

  ASSERT_TRUE(driver.tap(table(), {0, 1}));
  driver.runUntilIdle();
  EXPECT_EQ(list().selectedPrinter(), second);
  EXPECT_EQ(checks(), (std::vector<bool>{false, true}));

  // A selection made on another screen moves the mark here too.
  list().setSelectedPrinter(first);
  // The mark moves only once the selection notification has been handled on the main loop, so the
  // test runs it until idle.
  driver.runUntilIdle();
  EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
}

TEST_F(RecentPrintersTest, RemovingTheSelectedAndThenTheLastPrinterEndsOnTheEmptyList) {
  auto first = addRecent("10.0.0.1:631");
  auto second = addRecent("10.0.0.2:631");
  list().setSelectedPrinter(second);
  open();
  ASSERT_TRUE(driver.tap(screen->editButton().get()));
  EXPECT_TRUE(table().isEditing());

  // Removing the selected printer clears the selection, and the table stays in editing mode. The
  // printer is taken only off the recent list: the list still holds both printers.
  remove(1);
  EXPECT_EQ(list().selectedPrinter(), nullptr);
  EXPECT_EQ(checks(), std::vector<bool>{false});
  EXPECT_TRUE(table().isEditing());
  // The printer stays known to discovery.
  EXPECT_EQ(list().printers().size(), 2u);

  // Removing the last row ends editing. The edit button is disabled and dimmed to alpha 0.3, and
  // the empty label appears with the localized empty text.
  remove(0);
  EXPECT_EQ(table().numberOfRowsInSection(0), 0);
  EXPECT_FALSE(table().isEditing());
  EXPECT_FALSE(screen->editButton()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(screen->editButton()->alpha(), 0.3);
  EXPECT_FALSE(screen->emptyLabel()->isHidden());
  EXPECT_EQ(screen->emptyLabel()->text(), localized("printers.empty"));
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

TEST_F(RecentPrintersTest, TheTabletPrintersMenuShowsRecentPrintersWithItsRowHighlighted) {
  ui::Device::current().setProfile(ui::DeviceProfile::tabletLandscape());
  // The destructor puts the phone profile back at scope exit, even when an ASSERT returns from the
  // test early.
  struct PhoneAgain {
    ~PhoneAgain() { ui::Device::current().setProfile(ui::DeviceProfile::phone()); }
  } phoneAgain;
  auto host = std::make_shared<CustomViewController>();
  auto root = std::make_shared<HXCustomSplitViewController>();
  root->setMenuController(host);
  root->setDetailController(std::make_shared<CustomViewController>());
  showAsRoot(root);
  // On a tablet, the recent list opens as the detail of a nested split controller placed in the
  // root's detail slot. The menu marks row {0, 0} for it.
  auto menu = HXPrintersController::openRecentPrinters(*host);
  driver.runUntilIdle();
  auto split = std::dynamic_pointer_cast<HXCustomSplitViewController>(root->detailController());
  ASSERT_NE(split, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<RecentPrintersController>(split->detailController()), nullptr);
  EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));

  // A destination keeps its row marked on the tablet.
  ASSERT_TRUE(driver.tap(*menu->tableView(), {1, 0}));
  driver.runUntilIdle();
  EXPECT_EQ(menu->tableView()->indexPathForSelectedRow(), (ui::IndexPath{1, 0}));
}

}  // namespace
}  // namespace quorlane

// The driver chooser over the real driver libraries, opened from the print
// settings' driver row, and its search bar.

#include <gtest/gtest.h>

#include <algorithm>

#include "SettingsFixture.h"
#include "platform/ui/Button.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "screens/controls/CustomSearchDisplayController.h"
#include "screens/settings/DriverController.h"

namespace quorlane {
namespace {

class DriverChooserTest : public SettingsFixture {
 public:
  DriverChooserTest() {
    // The real driver libraries are installed and registered, so the chooser lists their full
    // catalogues.
    globals.get().gutenprint = std::make_shared<Gutenprint>();
    globals.get().hplip = std::make_shared<Hplip>();
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, globals.get().gutenprint);
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, globals.get().hplip);
    // The printer's own driver is PCL 5c; choosing Auto-detect must write this value into the
    // profile.
    printer->setDriver(globals.get().hplip->pcl5c());
    profile().setDriver("Discovered,0,ps");
  }

  std::shared_ptr<DriverController> openChooser() {
    open();
    // Row 0 of section 1 in the print settings is the driver row.
    tapRow(1, 0);
    return top<DriverController>();
  }

  std::string detail(DriverController& chooser, int row) {
    auto cell = chooser.tableView()->cellForRowAtIndexPath({0, row});
    return cell ? cell->detailTextLabel()->text() : "<none>";
  }
};

TEST_F(DriverChooserTest, ListsEveryLibraryDriverSortedUnderTheFixedEntriesAndFiltersThem) {
  auto chooser = openChooser();
  ASSERT_TRUE(chooser);
  const auto& items = chooser->items();
  // More than 500 drivers shows the libraries' catalogues were read, not a short fixed list.
  EXPECT_GT(items.size(), 500u);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                          [](const std::string& d) { return HXPrinter::driverLibrary(d) == HXPrinter::kLibraryHplip; }));
  const std::vector<std::string> fixed{DriverController::kAutoDetect, DriverController::kGenericPcl5e,
                                       DriverController::kGenericPcl5c};
  // The three fixed entries come before the sorted drivers in the shown list.
  EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), chooser->displayItems().begin()));
  EXPECT_EQ(chooser->displayItems().size(), items.size() + 3);

  // A driver row shows its title and code; typing filters without regard to case.
  auto& table = *chooser->tableView();
  // With the three fixed rows first, row 3 shows items[0], whose detail is its driver code.
  EXPECT_EQ(detail(*chooser, 3), HXPrinter::driverCode(items[0]).value_or(""));
  ASSERT_TRUE(driver.tap(chooser->searchBar()->textField().get()));
  // The mixed-case query checks that filtering ignores case; every remaining entry must contain
  // "pcl" in some case.
  driver.type("pCl");
  ASSERT_FALSE(chooser->displayItems().empty());
  for (const auto& item : chooser->displayItems()) {
    std::string lower = item;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_NE(lower.find("pcl"), std::string::npos) << item;
  }
  EXPECT_EQ(table.numberOfRowsInSection(0), int(chooser->displayItems().size()));
  EXPECT_NE(detail(*chooser, 0), "");

  // Clearing brings the fixed entries back; their reused rows have no detail.
  ASSERT_TRUE(driver.tap(chooser->searchBar()->cancelButton().get()));
  EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), chooser->displayItems().begin()));
  // Row 0 is a fixed entry again, and the cell reused from a driver row must have its detail
  // cleared.
  EXPECT_EQ(detail(*chooser, 0), "");
  EXPECT_FALSE(chooser->searchBar()->textField()->isEditing());
}

TEST_F(DriverChooserTest, APickIsWrittenThroughThePrinterListAndClosesTheChooser) {
  struct Case {
    const char* row;
    std::optional<std::string> driver;
  };
  for (const auto& c : {Case{DriverController::kGenericPcl5e, globals.get().hplip->pcl5e()},
                        Case{DriverController::kAutoDetect, printer->driver()}}) {
    SCOPED_TRACE(c.row);
    // Each case opens against a freshly cleared host so that its count of one page reload belongs
    // to that pick alone.
    host.reset();
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(driver.tap(c.row));
    settle();
    EXPECT_EQ(profile().driver(), c.driver);
    // The pick pops the chooser, leaving only the settings screen.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(host->pageReloads, 1);
  }
}

}  // namespace
}  // namespace quorlane

// The Bluetooth printer list over a scripted scanner: the empty state with
// its link, and which selections open an accessory session.

#include <gtest/gtest.h>

#include "PrinterScreensFixture.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/BluetoothPrinterSource.h"
#include "screens/printers/BluetoothPrintersController.h"
#include "screens/printers/SetupPrinterController.h"

namespace quorlane {
namespace {

// Records calls instead of scanning. It counts scans, reports `printers` as the found printers,
// and logs each session close or open to `sessions` in call order.
struct ScriptedScanner : BluetoothPrinterSource {
  void scan() override { ++scans; }
  std::vector<std::shared_ptr<HXPrinter>> thermalPrinters() const override { return printers; }
  void closeSession() override { sessions.push_back("close"); }
  void setAccessoryForController(const std::shared_ptr<HXPrinter>& p) override {
    sessions.push_back("open " + p->title().value_or(""));
  }
  std::vector<std::shared_ptr<HXPrinter>> printers;
  std::vector<std::string> sessions;
  int scans = 0;
};

class BluetoothPrintersTest : public PrinterScreensFixture {
 protected:
  // The controller takes its source from this shared slot. The destructor empties it so that no
  // later test sees this scanner.
  BluetoothPrintersTest() { BluetoothPrinterSource::setShared(scanner); }
  ~BluetoothPrintersTest() override { BluetoothPrinterSource::setShared({}); }
  void open() {
    screen = std::make_shared<BluetoothPrintersController>();
    showAsRoot(std::make_shared<CustomNavigationController>(screen));
  }
  // Replaces the fixture's address-and-protocol title with the bare name, so the name alone is
  // what namesAccessory and the session log see.
  std::shared_ptr<HXPrinter> addBluetooth(const std::string& title) {
    auto p = add(title, "", HXPrinter::kTypeBluetooth);
    p->setTitle(title);
    scanner->printers.push_back(p);
    return p;
  }
  // Posts the scan-end notification and runs until idle so the screen has reloaded before the test
  // looks at it.
  void scanFinished() {
    NotificationCenter::defaultCenter().post("btScanFinished");
    driver.runUntilIdle();
  }

  std::shared_ptr<ScriptedScanner> scanner = std::make_shared<ScriptedScanner>();
  std::shared_ptr<BluetoothPrintersController> screen;
};

// Opening the screen starts exactly one scan. With nothing found, the table is hidden at alpha 0
// and the link is what can be tapped.
TEST_F(BluetoothPrintersTest, WithoutPrintersTheLinkOpensTheSupportedPrintersPage) {
  open();
  EXPECT_EQ(scanner->scans, 1);
  scanFinished();
  EXPECT_EQ(screen->tableView()->alpha(), 0);
  ASSERT_TRUE(driver.tap(localized("printers.bluetooth.website")));
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(),
            "http://www.quorlane.com/list_of_supported_printers.php?platform=ios");

  // A printer found by the next scan replaces the empty state.
  addBluetooth("TSP100");
  // After a scan that finds a printer, the table is visible again, the link is out of the view
  // tree, and one row is listed.
  scanFinished();
  EXPECT_EQ(screen->tableView()->alpha(), 1);
  EXPECT_EQ(screen->siteLink()->superview(), nullptr);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(BluetoothPrintersTest, OnlyAnAccessoryTitleOpensASession) {
  struct Case {
    const char* title;
    bool accessory;
  };
  // Containing the letters of the accessory name is not enough: "Portable 58" is rejected.
  for (const Case& c : {Case{"Able AP1300", true}, Case{"PRINTER-ABLE", true}, Case{"Portable 58", false},
                        Case{"Star TSP143", false}}) {
    EXPECT_EQ(BluetoothPrintersController::namesAccessory(c.title), c.accessory) << c.title;
  }
  addBluetooth("Star TSP143");
  auto able = addBluetooth("Able AP1300");
  open();
  scanFinished();
  // Rows follow the order the printers were added, so row 0 is the Star printer, which opens no
  // session. Row 1 selects the Able printer and closes any open session before opening its own.
  ASSERT_TRUE(driver.tap(*screen->tableView(), {0, 0}));
  EXPECT_TRUE(scanner->sessions.empty());
  ASSERT_TRUE(driver.tap(*screen->tableView(), {0, 1}));
  EXPECT_EQ(list().selectedPrinter(), able);
  EXPECT_EQ(scanner->sessions, (std::vector<std::string>{"close", "open Able AP1300"}));
}

// The tick follows the choice: one row has it, the printer chosen last.
TEST_F(BluetoothPrintersTest, OnlyThePrinterChosenLastIsTicked) {
  std::vector<std::shared_ptr<HXPrinter>> printers{addBluetooth("Star TSP143"), addBluetooth("Star mPOP"),
                                                   addBluetooth("Able AP1300")};
  open();
  scanFinished();
  // Going round to row 0 again checks that ticks are also taken off, not only added. After each
  // tap exactly one of the three cells is checked.
  for (int chosen : {0, 2, 1, 0}) {
    ASSERT_TRUE(driver.tap(*screen->tableView(), {0, chosen}));
    driver.runUntilIdle();
    EXPECT_EQ(list().selectedPrinter(), printers[size_t(chosen)]);
    for (int row = 0; row < 3; ++row) {
      auto cell = std::dynamic_pointer_cast<PrinterCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->checked(), row == chosen) << "row " << row << " after choosing row " << chosen;
    }
  }
}

// The hub's rows hold localization keys, so they are compared as keys, not as displayed text.
TEST_F(BluetoothPrintersTest, TheHubOffersRecentAndBluetoothPrinters) {
  SetupPrinterController hub;
  ASSERT_GE(hub.sections().size(), 2u);
  EXPECT_EQ(hub.sections()[0].rows[0].text, "printers.recent-printers");
  // Local printers: Wi-Fi, Bluetooth, Windows shares.
  std::vector<std::string> local;
  for (const auto& row : hub.sections()[1].rows) local.push_back(row.text);
  EXPECT_EQ(local, (std::vector<std::string>{"printers.wifi-printers", "printers.bluetooth-printers",
                                             "printers.windows-printers"}));
}

}  // namespace
}  // namespace quorlane

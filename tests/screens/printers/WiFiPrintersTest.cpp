// The Wi-Fi printer list, its data source and the set-up hub that opens it.

#include <gtest/gtest.h>

#include <thread>

#include "PrinterScreensFixture.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "printing/drivers/AirPrint.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/controls/NavbarPrintersGraphicButton.h"
#include "screens/printers/AddIPController.h"
#include "screens/printers/SetupPrinterController.h"
#include "screens/printers/WiFiPrintersController.h"
#include "screens/printers/WifiPrintersSource.h"

namespace quorlane {
namespace {

// Bonjour service types of the printer records used below.
constexpr const char* kStream = "_pdl-datastream._tcp.";
constexpr const char* kLpd = "_printer._tcp.";
constexpr const char* kIpp = "_ipp._tcp.";

// A printer without a title counts as an empty string.
std::vector<std::string> titles(WifiPrintersSource& source) {
  std::vector<std::string> out;
  for (auto& p : source.printers()) out.push_back(p->title().value_or(""));
  return out;
}

using WifiPrintersSourceTest = PrinterScreensFixture;

TEST_F(WifiPrintersSourceTest, OneRowPerDeviceWithTheDataStreamRecordAsItsFace) {
  add("10.0.0.1:515", kLpd);
  add("10.0.0.1:631", kIpp);
  add("10.0.0.1:9100", kStream);          // one device: its data-stream record
  add("10.0.0.2:631", kIpp);              // no data stream: first record in list order
  add("10.0.0.2:515", kLpd);
  add("10.0.0.3:515", kLpd, 1, "/q1");    // two queues of one host and protocol
  add("10.0.0.3:515", kLpd, 1, "/q2");
  add("10.0.0.4:80", "", HXPrinter::kTypeDesktopClient);
  add("10.0.0.5:139", "", HXPrinter::kTypeSmb);
  add("bt", "", HXPrinter::kTypeBluetooth);

  WifiPrintersSource source;
  // The desktop client comes first, then one row per device in list order. The SMB and Bluetooth
  // records are not listed. The first title ends in a space because that record's protocol is
  // empty.
  const std::vector<std::string> expected = {"10.0.0.4:80 ", "10.0.0.1:9100 _pdl-datastream._tcp.",
                                             "10.0.0.2:631 _ipp._tcp.", "10.0.0.3:515 _printer._tcp./q1",
                                             "10.0.0.3:515 _printer._tcp./q2"};
  EXPECT_EQ(titles(source), expected);

  // Rebuilding after emptying, twice in a row, lists each printer once.
  for (int i = 0; i < 2; ++i) {
    // Emptying the rows and rebuilding twice shows that rebuilding does not append to rows left
    // from an earlier build.
    source.printers().clear();
    source.rebuildPrinters();
  }
  EXPECT_EQ(titles(source), expected);
}

TEST_F(WifiPrintersSourceTest, ThePrintServiceRecordAndSecondQueuesOfOneIdentityAreNoRows) {
  auto service = add("localhost", AirPrint::kProtocol);
  service->setPublicId(AirPrint::kPublicId);
  // Two LPD queues of one print server that discovery names alike.
  for (const char* queue : {"q1", "q2"}) {
    auto lpd = std::make_shared<HXPrinter>();
    lpd->setType(HXPrinter::kTypeWiFi);
    lpd->setAddress("10.0.0.3:515");
    lpd->setProtocol(kLpd);
    lpd->setResourcePath("/ipp");
    lpd->setPublicId("10.0.0.3:515//ipp");
    lpd->setLpdQueue(queue);
    lpd->setTitle(std::string("queue ") + queue);
    list().addPrinter(lpd);
  }
  WifiPrintersSource source;
  // The print service record is recognised by its public id and gets no row. The two LPD records
  // share a public id, so only one row remains, and it is the one added last.
  EXPECT_EQ(titles(source), std::vector<std::string>{"queue q2"});
}

class WiFiPrintersScreenTest : public PrinterScreensFixture {
 protected:
  void open() {
    screen = std::make_shared<WiFiPrintersController>();
    navigation = std::make_shared<CustomNavigationController>(screen);
    showAsRoot(navigation);
  }
  ui::TableView& table() { return *screen->tableView(); }
  PrinterCell* cell(int row) {
    return dynamic_cast<PrinterCell*>(table().cellForRowAtIndexPath({0, row}).get());
  }

  std::shared_ptr<WiFiPrintersController> screen;
  std::shared_ptr<CustomNavigationController> navigation;
};

TEST_F(WiFiPrintersScreenTest, SearchesThenFollowsDiscoveryUpdatesFromAnyThread) {
  open();
  EXPECT_EQ(navigation->topViewController()->title(), "Wi-Fi printers");
  // Nothing found yet while searching: the search label and spinner, no empty text.
  EXPECT_FALSE(driver.isOnScreen(screen->emptyLabel().get()));
  EXPECT_EQ(table().frame().y(), 0);
  EXPECT_EQ(table().numberOfRowsInSection(0), 1);
  ASSERT_TRUE(screen->searchLabel() && screen->indicator());
  EXPECT_TRUE(screen->indicator()->isAnimating());
  EXPECT_EQ(table().contentInset().top, 50);

  add("10.0.0.1:9100", kStream);
  add("10.0.0.1:631", kIpp);
  // Each post is made on its own thread and joined. The rows change only after runUntilIdle, and
  // two posts still give one device row.
  std::thread([] { NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS", nullptr, {}); }).join();
  std::thread([] { NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS", nullptr, {}); }).join();
  driver.runUntilIdle();
  EXPECT_EQ(table().numberOfRowsInSection(0), 2);  // one device and the add-address row
  EXPECT_FALSE(driver.isOnScreen(screen->emptyLabel().get()));
  EXPECT_EQ(table().frame().y(), 0);

  auto label = screen->searchLabel();  // kept alive to see it leave the view tree
  NotificationCenter::defaultCenter().post("endSearch", nullptr, {});
  driver.runUntilIdle();
  EXPECT_FALSE(screen->searchLabel());
  EXPECT_FALSE(screen->indicator());
  EXPECT_EQ(label->superview(), nullptr);
  // Ending the search removes the label and spinner and drops the inset back to 0. Because a
  // device was found, the empty text stays hidden.
  EXPECT_EQ(table().contentInset().top, 0);
  EXPECT_FALSE(driver.isOnScreen(screen->emptyLabel().get()));
}

TEST_F(WiFiPrintersScreenTest, NoPrintersFoundOnlyOnceTheSearchEnded) {
  open();
  EXPECT_FALSE(driver.isOnScreen(screen->emptyLabel().get()));
  NotificationCenter::defaultCenter().post("WIFISCANNER_UPDATEDPRINTERS", nullptr, {});
  driver.runUntilIdle();
  EXPECT_FALSE(driver.isOnScreen(screen->emptyLabel().get())) << "an update during the search is no end";
  NotificationCenter::defaultCenter().post("endSearch", nullptr, {});
  driver.runUntilIdle();
  // Only after the search ends does the empty text show, with the table moved down to y 44.
  EXPECT_TRUE(driver.isOnScreen(screen->emptyLabel().get()));
  EXPECT_EQ(table().frame().y(), 44);
}

TEST_F(WiFiPrintersScreenTest, TappingARowSelectsThePrinterAndMovesTheCheckMark) {
  auto first = add("10.0.0.1:9100", kStream);
  auto lpdOfFirst = add("10.0.0.1:515", kLpd);
  auto second = add("10.0.0.2:9100", kStream);
  // Selecting a non-face record of the first device still ticks row 0, because a row stands for
  // the whole device.
  list().setSelectedPrinter(lpdOfFirst);  // another record of the first device
  open();
  // Resetting the counter after opening makes it count only the post caused by the tap.
  selectionPosts = 0;
  ASSERT_TRUE(cell(0)->checked());
  EXPECT_FALSE(cell(1)->checked());

  ASSERT_TRUE(driver.tap(table(), {0, 1}));
  driver.runUntilIdle();
  EXPECT_EQ(list().selectedPrinter(), second);
  EXPECT_EQ(selectionPosts, 1);
  EXPECT_FALSE(cell(0)->checked());
  EXPECT_TRUE(cell(1)->checked());
  // A tap moves the tick and leaves no row highlighted.
  EXPECT_FALSE(table().indexPathForSelectedRow());

  // The add-address row opens the address screen on the same navigation.
  ASSERT_TRUE(driver.tap(table(), {0, 2}));
  driver.runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<AddIPController>(navigation->topViewController()));
}

TEST_F(WiFiPrintersScreenTest, ASelectionFromTheWizardPageReachesItsDelegate) {
  struct Page : WifiPrintersSourceDelegate {
    bool respondsToChangedPrinter() const override { return true; }
    void wifiPrintersSource_ChangedPrinter() override { ++changes; }
    int changes = 0;
  };
  add("10.0.0.1:9100", kStream);
  auto page = std::make_shared<Page>();
  auto source = std::make_shared<WifiPrintersSource>();
  source->setDelegate(page);
  ui::TableView table({0, 0, 375, 500});
  table.setDataSource(source);
  table.setDelegate(source);
  table.reloadData();
  // A source not attached to the Wi-Fi screen shows no add-address row and no tick accessory. It
  // still tells its delegate about a selection, because respondsToChangedPrinter returns true.
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);  // no add-address row without the options
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::None);
  source->tableView_didSelectRowAtIndexPath(table, {0, 0});
  EXPECT_EQ(page->changes, 1);
  EXPECT_EQ(list().selectedPrinter(), list().printers()[0]);
}

class SetupHubTest : public PrinterScreensFixture {};

TEST_F(SetupHubTest, TheTitleBarButtonOpensTheHubWhoseWiFiRowOpensTheList) {
  // The maker decides what the title-bar button opens. It is cleared right after the tap so that
  // later tests do not inherit it.
  MainNavigationController::setSetupPrinterControllerMaker([] { return std::make_shared<SetupPrinterController>(); });
  auto menu = screen("Menu");
  auto main = std::make_shared<MainNavigationController>(menu);
  showAsRoot(main);
  ASSERT_TRUE(driver.tap(main->printerButton().get()));
  driver.runUntilIdle();
  MainNavigationController::setSetupPrinterControllerMaker({});

  // The hub is presented modally, inside a navigation controller that is the modal controller's
  // content. Its Wi-Fi row pushes the list onto that same navigation.
  auto* hubNavigation = dynamic_cast<CustomNavigationController*>(
      static_cast<ModalViewController*>(presenter->topModalController())->contentController().get());
  ASSERT_TRUE(hubNavigation);
  auto hub = std::dynamic_pointer_cast<SetupPrinterController>(hubNavigation->topViewController());
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->title(), "Printers");
  auto& table = *hub->tableView();
  ASSERT_EQ(table.numberOfSections(), 3);  // recent, local and server printers
  EXPECT_EQ(table.numberOfRowsInSection(1), 2);
  EXPECT_TRUE(driver.find("Local printers"));
  EXPECT_FALSE(hub->footer());  // no wizard in this build

  ASSERT_TRUE(driver.tap("Wi-Fi printers"));
  driver.runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<WiFiPrintersController>(hubNavigation->topViewController()));
}

}  // namespace
}  // namespace quorlane

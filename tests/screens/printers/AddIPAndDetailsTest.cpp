// Adding a printer by its address, and the printer details.

#include <gtest/gtest.h>

#include <chrono>

#include "../../connectivity/discovery/TcpListener.h"
#include "PrinterScreensFixture.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Label.h"
#include "printing/model/HXProfile.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/printers/AddIPController.h"
#include "screens/printers/PrinterDetailsController.h"
#include "screens/views/CustomShapedTextField.h"
#include "support/AnswerGate.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// The probed ports move off the well-known ones, before anything reads them,
// so that no other peer in the namespace can answer for a dead address.
const bool portsMoved = [] {
  setenv("QUORLANE_LPD_PORT", "15526", 1);
  setenv("QUORLANE_RAW_PORT", "19126", 1);
  setenv("QUORLANE_STAR_PORT", "19127", 1);
  return true;
}();

TEST(AddIPInputTest, OnlyDigitsAndDotsEnterTheField) {
  struct Case {
    std::string before;
    ui::TextRange range;
    std::string replacement;
    std::string after;
  };
  const Case cases[] = {
      {"192.168", {7, 0}, ".1", "192.168.1"},
      {"192.168", {7, 0}, "a", "192.168"},
      {"192.168", {7, 0}, ":", "192.168"},
      {"", {0, 0}, "10.0.0.1 ", ""},  // a pasted address with a space is dropped whole
      {"10.0.0.12", {8, 1}, "", "10.0.0.1"},  // deleting passes
      {"10.0.0.1", {0, 2}, "172", "172.0.0.1"},
  };
  // One controller serves every case, but each case gets a new field, so no text carries over from
  // one case to the next.
  auto screen = std::make_shared<AddIPController>();
  for (const Case& c : cases) {
    ui::TextField field;
    field.setText(c.before);
    EXPECT_FALSE(screen->textField_shouldChangeCharactersInRange(field, c.range, c.replacement));
    EXPECT_EQ(field.text(), c.after) << c.before << " + " << c.replacement;
  }

  for (const char* text : {"192.168.1.20", "999.1.2.3", "1.2.3.4"}) EXPECT_TRUE(AddIPController::isAddressText(text));
  for (const char* text : {"1.2.3", "1.2.3.4.5", "1.2.3.", "1234.1.1.1", "..."})
    EXPECT_FALSE(AddIPController::isAddressText(text)) << text;
}

// SetUp installs a fresh scanner into the globals and roots a navigation on a "Wi-Fi" screen. It
// then pushes the address screen without animation and runs until idle, so the pushed screen has
// already appeared when each test starts.
class AddIPTest : public PrinterScreensFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(portsMoved);
    scanner = WiFiScanner::create();
    globals.get().wifiScanner = scanner;
    root = screen("Wi-Fi");
    navigation = std::make_shared<CustomNavigationController>(root);
    showAsRoot(navigation);
    addIP = std::make_shared<AddIPController>();
    navigation->pushViewController(addIP, false);
    driver.runUntilIdle();
  }
  // Types the text and presses return, then waits for the probe to finish.
  void submit(const std::string& text) {
    // The tap gives the field focus and return starts the check. The main run loop then turns for
    // up to ten seconds until checking() is false, so a probe that never ends shows up as failed
    // assertions rather than a hung test.
    driver.tap(addIP->textField().get());
    addIP->textField()->setText(text);
    driver.pressReturn();
    RunLoop::main().runUntil([&] { return !addIP->checking(); }, 10s);
    driver.advance(1);
  }

  std::shared_ptr<WiFiScanner> scanner;
  std::shared_ptr<CustomViewController> root;
  std::shared_ptr<CustomNavigationController> navigation;
  std::shared_ptr<AddIPController> addIP;
};

// The listener answers on the same raw port that portsMoved set. Success shows no alert, one
// manually discovered printer that is also selected, the navigation back at its root, and the
// button shown again.
TEST_F(AddIPTest, AListenerAtTheAddressAddsThePrinterAndClosesTheScreen) {
  test::TcpListener raw("127.0.0.61", 19126);
  ASSERT_TRUE(raw.ok());
  submit("127.0.0.61");
  EXPECT_TRUE(alerts->messages.empty());
  ASSERT_EQ(list().printers().size(), 1u);
  EXPECT_EQ(list().printers()[0]->discovery(), HXPrinter::kDiscoveryManual);
  EXPECT_EQ(list().selectedPrinter(), list().printers()[0]);
  EXPECT_EQ(navigation->topViewController(), root);
  EXPECT_FALSE(addIP->btnAction()->isHidden());
}

TEST_F(AddIPTest, FailuresAlertAndKeepTheScreenWithTheText) {
  // This Bonjour record is on port 631, not the probed port. The last case therefore shows that a
  // match on the host alone already counts as a known printer.
  add("127.0.0.63:631", "_ipp._tcp.");
  const std::pair<std::string, std::string> cases[] = {
      {"", "Please type the printer's IP address."},
      {"1.2.3", "\"1.2.3\" is not a valid IP address."},
      {"127.0.0.62", "No supported printer answered at this address."},   // nothing listens
      {"127.0.0.63", "A printer at this address is already in the list."},  // found by Bonjour
  };
  // Every failure gives exactly one alert, leaves the screen on top with the typed text kept, and
  // shows the button again. The final count of one printer confirms that no failure added a
  // printer.
  for (const auto& [text, message] : cases) {
    alerts->messages.clear();
    submit(text);
    ASSERT_EQ(alerts->messages.size(), 1u) << text;
    EXPECT_EQ(alerts->messages[0], message);
    EXPECT_EQ(navigation->topViewController(), addIP);
    EXPECT_EQ(addIP->textField()->text(), text);
    EXPECT_FALSE(addIP->btnAction()->isHidden());
  }
  EXPECT_EQ(list().printers().size(), 1u);
}

TEST_F(AddIPTest, ThePushedScreenTakesTheKeyboardAndTheCheckUsesTheTextAsTapped) {
  // No tap on the field: the pushed screen's appearance gives it focus.
  test::TcpListener raw("127.0.0.65", 19126);
  // Typing works here without a tap only because the pushed screen's appearance gave the field
  // focus.
  driver.type("127.0.0.65");
  EXPECT_EQ(addIP->textField()->text(), "127.0.0.65");
  addIP->btnAction_Touched();
  // Clearing the field after the touch shows that the address is read when Check is touched. An
  // empty text read later would have produced the "Please type" alert instead.
  addIP->textField()->setText("");  // edited before the worker ran
  RunLoop::main().runUntil([&] { return !addIP->checking(); }, 10s);
  driver.advance(1);
  EXPECT_TRUE(alerts->messages.empty());
  EXPECT_EQ(list().printers().size(), 1u);
}

TEST_F(AddIPTest, ReturnIsIgnoredWhileAProbeRuns) {
  test::TcpListener raw("127.0.0.64", 19126);
  addIP->textField()->setText("127.0.0.64");
  addIP->btnAction_Touched();
  // The second touch comes while checking() is still true and must be ignored. A second probe
  // would find the printer the first one just added and alert that it is already in the list.
  addIP->btnAction_Touched();  // a second return before the first probe answered
  RunLoop::main().runUntil([&] { return !addIP->checking(); }, 10s);
  driver.runUntilIdle();
  EXPECT_EQ(list().printers().size(), 1u);
  EXPECT_TRUE(alerts->messages.empty());  // no "already known" from a second probe
}

// Every worker is busy when Check is tapped, and the user goes back before
// one is free: the check starts after the screen has closed, and still lists
// the printer it finds, telling nothing on the screen the user is on.
TEST_F(AddIPTest, ACheckThatStartsAfterTheUserLeftStillListsThePrinter) {
  test::TcpListener raw("127.0.0.66", 19126);
  ASSERT_TRUE(raw.ok());
  // The gate is closed and one blocking task is queued per worker thread. The wait then lasts
  // until all of them hold, so every thread is occupied and the probe queued by the touch cannot
  // start.
  auto& pool = WorkerPool::shared();
  test::AnswerGate busy;
  busy.close();
  for (size_t i = 0; i < pool.threadCount(); ++i) pool.submit([&busy] { busy.pass(); });
  RunLoop::main().runUntil([&] { return size_t(busy.held()) == pool.threadCount(); }, 10s);
  ASSERT_EQ(size_t(busy.held()), pool.threadCount());

  addIP->textField()->setText("127.0.0.66");
  addIP->btnAction_Touched();
  navigation->popViewControllerAnimated(false);
  // After the pop and the reset, only the queued check can still hold the controller. The weak
  // pointer expiring later shows that the check ended and released it.
  std::weak_ptr<AddIPController> screen = addIP;
  addIP.reset();
  driver.advance(1);
  // Opening the gate frees the workers. The check then runs after the screen is gone and still
  // adds the printer at the listener's address and port.
  busy.open();

  RunLoop::main().runUntil([&] { return screen.expired(); }, 10s);
  EXPECT_TRUE(screen.expired()) << "the check ended and let the screen go";
  ASSERT_EQ(list().printers().size(), 1u);
  EXPECT_EQ(list().printers()[0]->address(), "127.0.0.66:19126");
  EXPECT_TRUE(alerts->messages.empty());
  EXPECT_EQ(navigation->topViewController(), root);
}

class PrinterDetailsTest : public PrinterScreensFixture {
 protected:
  // Builds a details screen for the printer, shows it, and reads the detail text of each row in
  // section 0, top to bottom.
  std::vector<std::string> rows(const std::shared_ptr<HXPrinter>& printer) {
    auto details = std::make_shared<PrinterDetailsController>();
    details->setPrinter(printer);
    showAsRoot(std::make_shared<CustomNavigationController>(details));
    std::vector<std::string> values;
    auto& table = *details->tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row)
      values.push_back(table.cellForRowAtIndexPath({0, row})->detailTextLabel()->text());
    return values;
  }
};

TEST_F(PrinterDetailsTest, ListsTheDevicesProtocolsInTheirFixedOrder) {
  auto wsd = add("10.0.0.1:5357", "WSD/WPRT");
  wsd->setDiscovery(HXPrinter::kDiscoveryWsd);
  add("10.0.0.1:631", "_ipp._tcp.");
  add("10.0.0.1:9100", "_pdl-datastream._tcp.");
  add("10.0.0.2:515", "_printer._tcp.");  // another device
  wsd->setDriver("Generic PCL,0,pcl");
  wsd->setDescription("Office");
  auto values = rows(wsd);
  ASSERT_EQ(values.size(), 7u);
  EXPECT_EQ(values[0], "10.0.0.1:5357 WSD/WPRT");
  EXPECT_EQ(values[1], "Office");
  EXPECT_EQ(values[2], "10.0.0.1:5357");
  EXPECT_EQ(values[3], "Stream, IPP, WSD/WPRT");
  EXPECT_EQ(values[4], "WSD/WPRT");
  EXPECT_EQ(values[5], "pcl (Generic PCL)");
  EXPECT_EQ(values[6], values[5]);  // never selected: no profile
}

TEST_F(PrinterDetailsTest, DriversThatDoNotSplitIntoThreeFieldsShowADash) {
  struct Case {
    std::optional<std::string> driver;
    int32_t discovery;
    std::string driverText;
    std::string discoveryText;
  };
  // Only a driver that splits into three comma-separated fields is formatted. No driver, a single
  // field or two fields all give "-". An unknown discovery code such as 42 also gives "-".
  const Case cases[] = {
      {std::nullopt, HXPrinter::kDiscoveryManual, "-", "IP Address"},
      {"Broken driver", HXPrinter::kDiscoverySnmp, "-", "SNMP"},
      {"a,b", HXPrinter::kDiscoveryBjnp, "-", "BJNP"},
      {"Canon,3,ip5000", 42, "ip5000 (Canon)", "-"},
  };
  for (const Case& c : cases) {
    auto p = std::make_shared<HXPrinter>();
    p->setType(HXPrinter::kTypeWiFi);
    p->setAddress("10.0.0.9:9100");
    p->setDriver(c.driver);
    p->setDiscovery(c.discovery);
    PrinterDetailsController details;
    details.setPrinter(p);
    EXPECT_EQ(details.valueForRow(5), c.driverText);
    EXPECT_EQ(details.valueForRow(6), c.driverText);
    EXPECT_EQ(details.valueForRow(4), c.discoveryText);
    // These printers are never added to the list, so no record shares their host and the protocol
    // row is "-".
    EXPECT_EQ(details.valueForRow(3), "-");  // not in the list
  }
}

}  // namespace
}  // namespace quorlane

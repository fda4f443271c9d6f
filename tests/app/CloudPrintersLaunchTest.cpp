// Cloud printers right after a launch with a saved Google sign-in: the
// launch's own sign-in and the printers screen's both answer, a printer
// picked and left before its details arrive is kept, and a cloud printer
// picked in an earlier run prints without being picked again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/AppDelegate.h"
#include "connectivity/online/GoogleCloudPrinterProvider.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Label.h"
#include "screens/containers/CustomNavigationController.h"
#include "printing/model/HXGooglePrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/containers/ModalViewController.h"
#include "screens/online/GooglePrintersController.h"
#include "support/FakeCloudPrintService.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

test::TestCertificates& certificates() {
  static auto* made = new test::TestCertificates();
  return *made;
}

using Answer = test::FakeCloudPrintService::Answer;

test::FakeCloudPrintService& cloud() {
  static auto* service = new test::FakeCloudPrintService(certificates());
  return *service;
}

class CloudPrintersAtLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(certificates().valid()) << certificates().error();
    // The sign-in of an earlier run, kept by the sign-in client.
    security::PasswordStore::shared().setPassword(test::FakeCloudPrintService::kRefreshToken,
                                                  kits::GoogleSignIn::kPasswordService,
                                                  kits::GoogleSignIn::sharedInstance().clientId());
  }
  void TearDown() override {
    cloud().release(Answer::Renewal);
    cloud().release(Answer::Details);
    kits::GoogleSignIn::sharedInstance().signOut();
  }

  void launch() { driver.setRootViewController(delegate->application_didFinishLaunching(false)); }
  // Runs script lines on the screens as a user would; the first failure.
  std::optional<std::string> run(const std::string& lines) {
    std::istringstream script(lines);
    std::ostringstream output;
    return ui::ScriptRunner(driver, output).run(script);
  }
  // How many requests the service has had for `path`.
  static size_t countRequests(const std::string& path) {
    auto requests = cloud().requests();
    return size_t(std::count_if(requests.begin(), requests.end(),
                                [&](const auto& request) { return request.path() == path; }));
  }
  static size_t searches() { return countRequests("/cloudprint/search"); }

  test::TempDir dir{"cloud-launch"};
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (dir / "Documents").string()};
  test::ScopedEnv tokenUrl{kits::GoogleSignIn::kTokenUrlVariable, cloud().tokenUrl()};
  test::ScopedEnv caFile{kits::GoogleSignIn::kCaFileVariable, certificates().caFile().string()};
  test::ScopedEnv serviceUrl{GoogleCloudPrinterProvider::kServiceUrlVariable, cloud().url()};
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

// The main menu's silent sign-in is still under way when the user opens the
// printers screen, which signs in too: the one renewal under way answers the
// screen, which searches once, and the list holds the account's printers once.
TEST_F(CloudPrintersAtLaunch, ScreenOpenedRightAfterStartListsEachPrinterOnce) {
  // The launch settles before the screen opens; its renewal is held until then.
  cloud().hold(Answer::Renewal);
  const size_t renewals = countRequests("/token");
  const size_t before = searches();
  launch();
  auto* modal = dynamic_cast<ModalViewController*>(delegate->topModalController());
  ASSERT_NE(modal, nullptr);
  auto navigation = std::dynamic_pointer_cast<CustomNavigationController>(modal->contentController());
  ASSERT_NE(navigation, nullptr);
  auto screen = std::make_shared<GooglePrintersController>();
  navigation->pushViewController(screen, false);
  cloud().release(Answer::Renewal);

  ASSERT_TRUE(driver.waitFor([&] { return !screen->printers().empty(); }, 20));
  // Let every answer under way arrive.
  driver.waitFor([] { return false; }, 2);
  EXPECT_EQ(screen->printers().size(), 2u);
  EXPECT_EQ(driver.findShowing("Home Inkjet").size(), 1u);
  EXPECT_EQ(countRequests("/token"), renewals + 1);
  EXPECT_EQ(searches(), before + 1);
}

// From the first screen: the printers screen searches once each time it
// opens, also while the launch's sign-in answers too; the picked row alone
// shows the mark; and the pick holds though the user goes back before the
// printer's details arrive.
TEST_F(CloudPrintersAtLaunch, APrinterPickedAndLeftBeforeItsDetailsArriveIsSelected) {
  // The printer's details are held until the user is back on the first screen.
  cloud().hold(Answer::Details);
  const size_t before = searches();
  launch();
  ASSERT_EQ(run(R"(tap "Printers"
wait 1
tap "Google Cloud Print"
await "Home Inkjet" 20
await "Odd Id" 20
tap "Home Inkjet"
)"), std::nullopt);
  for (const auto& name : {"Home Inkjet", "Odd Id"}) {
    auto* label = driver.find(name);
    ASSERT_NE(label, nullptr) << name;
    auto* cell = label->superview() ? dynamic_cast<ui::TableViewCell*>(label->superview()->superview()) : nullptr;
    ASSERT_NE(cell, nullptr) << name;
    EXPECT_EQ(cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark, std::string(name) == "Home Inkjet")
        << name;
  }
  // Back to the first screen before the details arrive; its printer button
  // names the printer once they have.
  ASSERT_EQ(run(R"(tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
)"), std::nullopt);
  cloud().release(Answer::Details);
  ASSERT_EQ(run("await \"Home Inkjet\" 20\n"), std::nullopt);
  ASSERT_NE(globals().printerList->selectedPrinter(), nullptr);
  EXPECT_EQ(globals().printerList->selectedPrinter()->publicId(), "gp-1");
  EXPECT_EQ(globals().printerList->selectedPrinter()->papers().size(), 2u);
  EXPECT_EQ(searches(), before + 1);

  // Opened again: one more search.
  ASSERT_EQ(run(R"(tap "Home Inkjet"
wait 1
tap "Google Cloud Print"
await "Odd Id" 20
)"), std::nullopt);
  driver.waitFor([] { return false; }, 2);
  EXPECT_EQ(searches(), before + 2);
}

// A cloud printer is reached through its service, which no discovery on the
// local network asks: after a restart it prints at once.
TEST_F(CloudPrintersAtLaunch, APrinterPickedInAnEarlierRunPrintsAfterARestart) {
  {
    // The earlier run: the printer picked on the printers screen, stored.
    ScopedGlobals before;
    globals().settings = std::make_shared<Settings>();
    auto list = std::make_shared<HXPrinterList>();
    HXGooglePrinter picked;
    picked.setPrinterId(std::string("gp-1"));
    picked.setName(std::string("Home Inkjet"));
    auto record = GooglePrintersController::printerRecord(picked);
    list->addPrinter(record);
    list->setSelectedPrinter(record);
    list->commitChanges();
  }
  size_t submitted = cloud().submissions().size();
  launch();
  auto pdf = dir / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(pdf, 1));
  ASSERT_TRUE(delegate->openDocument(pdf));
  ASSERT_TRUE(driver.waitFor([&] { return driver.find("Selected: 1 / 1") != nullptr; }, 20));
  driver.advance(1);
  ASSERT_TRUE(driver.tap("Print"));
  driver.runUntilIdle();
  const std::string offline = localized("options.printer-offline");
  auto* alert = driver.currentAlert();
  EXPECT_FALSE(alert && (alert->title == offline || alert->message == offline)) << offline;
  EXPECT_TRUE(driver.waitFor([&] { return cloud().submissions().size() == submitted + 1; }, 30));
}

}  // namespace
}  // namespace quorlane

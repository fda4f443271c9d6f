// The set-up wizard against real peers. The application, run headless by a
// script, takes up its one-time wizard offer, finds the IPP printer avahi
// announces, prints the test page to it and ends on the completion page; a
// printer that refuses the job still leads to the result page; reached from
// a document's preview, the preview prints the document afterwards. The
// Windows route lists the printer shares of a real smbd (the workgroup and
// computer levels rest on NetBIOS browsing, which loopback cannot carry: the
// tests name them themselves) and prints the test page there; a login the
// user cancels there ends the browse with a word.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "../../screens/wizard/WizardFixture.h"
#include "connectivity/discovery/SMBDirectoryReader.h"
#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/smb/SMBManager.h"
#include "core/settings/Settings.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SmbWarmUp.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/drivers/Hplip.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/SetupPrinterController.h"
#include "screens/printers/WindowsSMBController.h"
#include "screens/wizard/WizardComputerController.h"
#include "screens/wizard/WizardTestPageController.h"
#include "screens/wizard/WizardTestPageResultController.h"
#include "screens/wizard/WizardWifiNoPrinterController.h"
#include "screens/wizard/WizardWifiPrintersController.h"
#include "screens/wizard/WizardWinDomainsController.h"
#include "screens/wizard/WizardWinPrintersController.h"
#include "support/PclRasterReader.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "qtest";
constexpr const char* kPassword = "pa ss-1";

// The avahi-daemon first: the printer announces itself through its bus.
const auto* const avahi = ::testing::AddGlobalTestEnvironment(new test::AvahiPeer);
// A PCL printer of a model that resolves to a built-in driver.
test::PeerEnvironment* const ippPrinter = test::PeerEnvironment::add(
    "ippeveprinter.sh", {"application/vnd.hp-PCL", "HP", "HP LaserJet 400"});
test::PeerEnvironment* const smbServer = test::PeerEnvironment::add("smbd.sh", {kUser, kPassword});

// The user's way through the wizard, from its first page to the page the
// test print ends on; `printer` is the row picked.
std::string testPrintSteps(const std::string& printer) {
  return R"(wait 1
await ")" + printer + R"(" 60
tap ")" + printer + R"("
wait 1
expect "Test print"
tap "Print a test page"
tap "Next"
await "Did the test page come out right?" 120
wait 1
)";
}

// The same from the wizard's offer.
std::string wizardScript(const std::string& printer) {
  return "await \"Start wizard\" 60\nanswer \"Start wizard\"\n" + testPrintSteps(printer);
}

// Runs quorlane headless on `script` with a Documents folder of its own,
// opening `document` when one is given (the wizard is then reached from the
// preview, and its one-time offer is left out); answers its exit status, its
// output in `log`.
std::optional<int> runApplication(const test::TempDir& run, const std::string& script, std::string& log,
                                  const std::optional<fs::path>& document = std::nullopt) {
  auto path = run.path() / "wizard.quorlane";
  test::writeFile(path, script);
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  if (document) Settings().setDisplayedWizardPrompt(true);
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  test::ScopedEnv snmp("QUORLANE_SNMP_BROADCAST", "127.0.0.1");
  // Loopback is the local network: the wizard opens on its printers page.
  test::ScopedEnv wifi("QUORLANE_WIFI_INTERFACE", "lo");
  auto output = run.path() / "quorlane.log";
  std::vector<std::string> command{test::binaryDir() + "/bin/quorlane", "--headless", "--script", path.string()};
  if (document) command.push_back(document->string());
  test::ChildProcess app(command, output);
  if (!app.running()) return std::nullopt;
  auto status = app.wait(240s);
  log = test::readFile(output);
  return status;
}

class WizardApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::AvahiPeer::notInstalled()) GTEST_SKIP() << test::AvahiPeer::error();
    ASSERT_TRUE(test::AvahiPeer::running()) << "avahi-daemon runs only inside scripts/netns-run.sh: "
                                            << test::AvahiPeer::error();
    if (ippPrinter->notInstalled()) GTEST_SKIP() << ippPrinter->error();
    printer = ippPrinter->peer();
    ASSERT_NE(printer, nullptr) << ippPrinter->error();
  }
  std::vector<std::string> documents() const {
    std::vector<std::string> out;
    for (auto& file : printer->files("jobs")) {
      if (file.extension() != ".prn") out.push_back(test::readFile(file));
    }
    return out;
  }

  test::PeerProcess* printer = nullptr;
};

TEST_F(WizardApplication, FindsTheAnnouncedPrinterPrintsTheTestPageAndCompletes) {
  test::TempDir run("wizard-print");
  size_t before = documents().size();
  std::string log;
  auto status = runApplication(run, wizardScript("Quorlane Test Printer") + R"(tap "The test page looks right"
tap "Next"
wait 1
expect "Set-up complete"
tap "Finish"
wait 1
expect-no "Set-up complete"
)", log);
  ASSERT_EQ(status, 0) << log;

  // The test page arrived as one page of PCL with something on it.
  auto received = documents();
  ASSERT_EQ(received.size(), before + 1);
  auto pcl = test::readPcl(std::vector<uint8_t>(received.back().begin(), received.back().end()));
  EXPECT_EQ(pcl.error, "");
  ASSERT_EQ(pcl.pages.size(), 1u);
  EXPECT_GT(std::count(pcl.pages[0].pixels.begin(), pcl.pages[0].pixels.end(), 1), 1000);
}

TEST_F(WizardApplication, APrinterThatRefusesTheJobStillLeadsToTheResultPage) {
  // Announced, but nothing takes its port.
  auto broken = test::AvahiPeer::publish("HP LaserJet 400 @ attic", "_pdl-datastream._tcp",
                                         test::LoopbackServer::closedPort(), {});
  test::TempDir run("wizard-refused");
  size_t before = documents().size();
  std::string log;
  auto status = runApplication(run, wizardScript("HP LaserJet 400 @ attic") + R"(expect "The test page looks right"
tap "Something went wrong: print through a computer"
tap "Next"
wait 1
expect "Print through a computer"
)", log);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(documents().size(), before);
}

// The wizard reached from the preview of a three-page document: its test
// page borrows the print manager, and the preview prints the document whole
// afterwards, at the document's own margins (none), not the test page's.
TEST_F(WizardApplication, AfterTheTestPageThePreviewPrintsItsOwnDocument) {
  test::TempDir run("wizard-preview");
  const auto document = run.path() / "three pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 3));
  size_t before = documents().size();
  std::string log;
  auto status = runApplication(run, R"(await "Selected: 3 / 3" 30
wait 1
tap "Print"
answer "Configure"
wait 1
tap "Set-up wizard"
)" + testPrintSteps("Quorlane Test Printer") + R"(tap "The test page looks right"
tap "Next"
wait 1
tap "Finish"
wait 1
tap "titlebar_back_button"
wait 1
expect "Selected: 3 / 3"
tap "Print"
await "Printing complete" 120
)", log, document);
  EXPECT_EQ(status, 0) << log;

  // The test page, then the document's three pages.
  auto received = documents();
  ASSERT_EQ(received.size(), before + 2) << log;
  std::vector<size_t> pages;
  for (size_t i = before; i < received.size(); ++i) {
    auto pcl = test::readPcl(std::vector<uint8_t>(received[i].begin(), received[i].end()));
    EXPECT_EQ(pcl.error, "");
    pages.push_back(pcl.pages.size());
    if (i + 1 < received.size() || pcl.pages.empty()) continue;
    // The first page's bar is a third of the PDF page wide (200 of 595
    // points); fitted onto this printer's paper it prints 0.27 of its width,
    // laid out inside the test page's margins 0.24.
    const auto& page = pcl.pages.front();
    int left = page.width, right = -1;
    for (int y = 0; y < page.height; y += 4) {
      for (int x = 0; x < page.width; ++x) {
        if (page.black(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    ASSERT_GT(right, left) << "the page is blank";
    EXPECT_GT(double(right - left) / page.width, 0.26) << "the document is shrunk into the test page's margins";
  }
  EXPECT_EQ(pages, (std::vector<size_t>{1, 3}));
}

// The wizard's share page on the screens of this process, against smbd.
class WizardShares : public WizardFixture {
 protected:
  void SetUp() override {
    if (smbServer->notInstalled()) GTEST_SKIP() << smbServer->error();
    server = smbServer->peer();
    ASSERT_NE(server, nullptr) << smbServer->error();
    port = std::make_unique<test::ScopedEnv>("QUORLANE_SMB_PORT", std::to_string(server->port()));
    security::PasswordStore::shared().reset();
    ASSERT_TRUE(test::smbServerWarmedUp("smb://127.0.0.1", kUser, kPassword, "QTESTGROUP"))
        << "smbd takes its port but never answers a listing";
    globals.get().hplip = std::make_shared<Hplip>();
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, globals.get().hplip);
  }
  void TearDown() override {
    if (page) page->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
    SMBDirectoryReader::setShared(nullptr);
    WizardComputerController::setWindowsPageMaker({});
    SMBManager::sharedManager().logoutFor(nullptr);
    security::PasswordStore::shared().reset();
  }

  test::PeerProcess* server = nullptr;
  std::shared_ptr<WizardWinPrintersController> page;
  // Keeps the tests off any keyring of the machine: the store falls back to memory.
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  std::unique_ptr<test::ScopedEnv> port;
};

TEST_F(WizardShares, AWrongPasswordAsksForALoginThenTheChosenShareGetsTheTestPage) {
  SMBManager::sharedManager().saveUserInfo(kUser, "wrong", "QTESTGROUP");
  open();
  page = std::make_shared<WizardWinPrintersController>();
  page->setPath("smb://127.0.0.1");
  page->setWorkgroup("QTESTGROUP");
  pages().pushViewController(page, false);
  ASSERT_TRUE(driver.waitFor([&] { return driver.currentAlert() != nullptr; }, 30)) << page->errorLabel()->text();
  EXPECT_EQ(driver.currentAlert()->title, "Access denied");
  ASSERT_TRUE(driver.fillAlert(0, kUser));
  ASSERT_TRUE(driver.fillAlert(1, kPassword));
  ASSERT_TRUE(driver.answerAlert("Log in"));
  ASSERT_TRUE(driver.waitFor([&] { return !page->items().empty() || !page->errorLabel()->text().empty(); }, 30));
  driver.runUntilIdle();
  ASSERT_EQ(page->items().size(), 2u) << page->errorLabel()->text();
  EXPECT_EQ(page->items()[0].name(), "laser");

  // The generic PCL driver takes a share of any name.
  ASSERT_TRUE(driver.tap(*page->printersTableView(), {0, 0}));
  driver.runUntilIdle();
  EXPECT_FALSE(driver.currentAlert());
  ASSERT_TRUE(list().selectedPrinter());
  EXPECT_EQ(list().selectedPrinter()->address(), "smb://127.0.0.1/laser");
  auto* test = top<WizardTestPageController>();
  ASSERT_NE(test, nullptr);

  choose(*test->radioGroup(), "wizard.test-print.option.print");
  next(*test);
  ASSERT_TRUE(driver.waitFor(
      [&] { return dynamic_cast<WizardTestPageResultController*>(pages().topViewController().get()) != nullptr; },
      120));
  auto jobs = server->waitForJobs("out", 1);
  ASSERT_EQ(jobs.size(), 1u);
  auto pcl = test::readPcl(std::vector<uint8_t>(jobs[0].begin(), jobs[0].end()));
  EXPECT_EQ(pcl.error, "");
  EXPECT_EQ(pcl.pages.size(), 1u);
}

// A share that refuses the job for the login: the login form shows over the
// wizard, as often as the share refuses, and Cancel ends the test page.
TEST_F(WizardShares, AShareThatRefusesTheJobsLoginAsksForAnotherOnTheTestPage) {
  SMBManager::sharedManager().saveUserInfo(kUser, kPassword, "QTESTGROUP");
  const size_t printedBefore = server->files("out").size();
  open();
  page = std::make_shared<WizardWinPrintersController>();
  page->setPath("smb://127.0.0.1");
  page->setWorkgroup("QTESTGROUP");
  pages().pushViewController(page, false);
  ASSERT_TRUE(driver.waitFor([&] { return !page->items().empty() || !page->errorLabel()->text().empty(); }, 30));
  driver.runUntilIdle();
  ASSERT_EQ(page->items().size(), 2u) << page->errorLabel()->text();
  ASSERT_EQ(page->items()[1].name(), "locked");
  ASSERT_TRUE(driver.tap(*page->printersTableView(), {0, 1}));
  driver.runUntilIdle();
  auto* test = top<WizardTestPageController>();
  ASSERT_NE(test, nullptr);
  choose(*test->radioGroup(), "wizard.test-print.option.print");
  next(*test);

  for (int asked = 1; asked <= 2; ++asked) {
    ASSERT_TRUE(driver.waitFor([&] { return driver.currentAlert() != nullptr; }, 120)) << "asked " << asked;
    EXPECT_EQ(driver.currentAlert()->title, "Access denied");
    if (asked == 2) break;
    ASSERT_TRUE(driver.fillAlert(0, kUser));
    ASSERT_TRUE(driver.fillAlert(1, kPassword));
    ASSERT_TRUE(driver.answerAlert("Log in"));
    driver.runUntilIdle();
  }
  ASSERT_TRUE(driver.answerAlert("Cancel"));
  ASSERT_TRUE(driver.waitFor(
      [&] { return dynamic_cast<WizardTestPageResultController*>(pages().topViewController().get()) != nullptr; },
      60));
  EXPECT_EQ(server->files("out").size(), printedBefore);
  EXPECT_EQ(SMBManager::sharedManager().storedCredentials()->password(), kPassword);
}

// The workgroup and computer levels as a network that names the smbd on
// loopback lists them (NetBIOS browsing does not cross loopback); the
// computer's own listing is the real server's.
struct LoopbackNetwork : SMBDirectoryReader {
  Listing list(SMBContext& context, const std::string& path) override {
    if (path == "smb://") return {0, {{kWorkgroup, "QTESTGROUP"}}};
    if (path == "smb://QTESTGROUP") return {0, {{kServer, "127.0.0.1"}}};
    return library()->list(context, path);
  }
};

// smbd refuses guests: the computer's level asks for a login. Cancel ends
// that browse: its spinner goes and the screen says why; the next try can
// log in. On the Windows printers screen and on the wizard's Windows route.
TEST_F(WizardShares, ACancelledLoginEndsTheBrowseAndSaysSo) {
  SMBDirectoryReader::setShared(std::make_shared<LoopbackNetwork>());
  WizardComputerController::setWindowsPageMaker([] { return std::make_shared<WizardWinDomainsController>(); });
  // Answers the login form on screen: Cancel, or the user's login.
  auto answerLogin = [&](bool cancel) {
    ASSERT_TRUE(driver.waitFor([&] { return driver.currentAlert() != nullptr; }, 30));
    EXPECT_EQ(driver.currentAlert()->title, "Access denied");
    if (!cancel) {
      ASSERT_TRUE(driver.fillAlert(0, kUser));
      ASSERT_TRUE(driver.fillAlert(1, kPassword));
    }
    ASSERT_TRUE(driver.answerAlert(cancel ? "Cancel" : "Log in"));
    driver.runUntilIdle();
  };

  // The Windows printers screen, from the set-up hub.
  auto hub = std::make_shared<CustomNavigationController>(std::make_shared<SetupPrinterController>());
  showAsRoot(hub);
  auto level = [&] { return std::dynamic_pointer_cast<WindowsSMBController>(hub->topViewController()); };
  auto openRow = [&] {
    driver.advance(1);
    auto shown = level();
    ASSERT_TRUE(shown && driver.waitFor([&] { return !shown->isBrowsing(); }, 30));
    ASSERT_TRUE(driver.tap(*shown->tableView(), {0, 0}));
    driver.runUntilIdle();
  };
  ASSERT_TRUE(driver.tap("Windows printers"));
  driver.runUntilIdle();
  openRow();  // the workgroup
  openRow();  // the computer
  auto computer = level();
  ASSERT_TRUE(computer->isPrinterController());
  answerLogin(true);
  ASSERT_TRUE(driver.waitFor([&] { return !computer->isBrowsing(); }, 30)) << "the browse ended";
  driver.runUntilIdle();
  EXPECT_FALSE(driver.isOnScreen(computer->activityView().get()));
  EXPECT_TRUE(driver.isOnScreen(computer->emptyLabel().get()));
  EXPECT_EQ(computer->emptyLabel()->text(), SMBDiscover::kLoginCancelled);
  EXPECT_EQ(computer->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(driver.currentAlert(), nullptr) << "told once, on the screen";
  ASSERT_TRUE(driver.tap("titlebar_back_button"));
  openRow();
  answerLogin(false);
  ASSERT_TRUE(driver.waitFor([&] { return !level()->isBrowsing(); }, 30));
  EXPECT_EQ(level()->itemArray().size(), 2u) << level()->emptyLabel()->text();
  level()->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
  SMBManager::sharedManager().logoutFor(nullptr);

  // The wizard, from its first page to the computer's printers.
  open();
  next(*top<WizardWifiPrintersController>());
  auto* noPrinter = top<WizardWifiNoPrinterController>();
  choose(*noPrinter->radioGroup(), "wizard.wifi-no-printer.option.computer");
  next(*noPrinter);
  auto* choice = top<WizardComputerController>();
  choose(*choice->radioGroup(), "wizard.computer.option.windows");
  next(*choice);
  for (const char* name : {"QTESTGROUP", "127.0.0.1"}) {
    auto* shown = top<WizardWinPageController>();
    ASSERT_TRUE(shown && driver.waitFor([&] { return !shown->items().empty(); }, 30)) << name;
    driver.runUntilIdle();
    ASSERT_TRUE(driver.tap(name));
    next(*shown);
  }
  page = std::dynamic_pointer_cast<WizardWinPrintersController>(pages().topViewController());
  ASSERT_TRUE(page);
  answerLogin(true);
  ASSERT_TRUE(driver.waitFor([&] { return !page->errorLabel()->text().empty(); }, 30));
  driver.runUntilIdle();
  EXPECT_EQ(page->errorLabel()->text(), SMBDiscover::kLoginCancelled);
  EXPECT_TRUE(driver.isOnScreen(page->errorLabel().get()));
  EXPECT_TRUE(page->items().empty());
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

}  // namespace
}  // namespace quorlane

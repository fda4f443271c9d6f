// The wizard's Windows route on a scripted SMB network (workgroup and
// computer browsing rest on NetBIOS, which loopback cannot carry;
// tests/integration/wizard lists the shares of a real smbd).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "../../connectivity/smb/SmbBrowsing.h"
#include "WizardFixture.h"
#include "connectivity/smb/SMBManager.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/wizard/WizardComputerController.h"
#include "screens/wizard/WizardTestPageController.h"
#include "screens/wizard/WizardWifiNoPrinterController.h"
#include "screens/wizard/WizardWifiPrintersController.h"
#include "screens/wizard/WizardWinDomainsController.h"
#include "screens/wizard/WizardWinPrintersController.h"
#include "screens/wizard/WizardWinServersController.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using Reader = SMBDirectoryReader;

// Fixture for the Windows route. It scripts an SMB tree of two workgroups, with server SRV under
// HOME and two printer shares on SRV. It also installs that tree as the shared directory reader
// and makes the computer page open WizardWinDomainsController. Every page's listing queue must be
// drained before the hooks are cleared.
class WizardWindowsTest : public WizardFixture {
 protected:
  WizardWindowsTest() {
    // Cleared here and in the destructor, so that no login stored by another test is found on a
    // locked server.
    security::PasswordStore::shared().reset();
    // The second workgroup name holds an '@'; it is what the redirect test chooses.
    network->add("smb://", {{Reader::kWorkgroup, "HOME"}, {Reader::kWorkgroup, "evil@host"}});
    network->add("smb://HOME", {{Reader::kServer, "SRV"}});
    network->add("smb://SRV", {{Reader::kPrinterShare, "Laser"}, {Reader::kPrinterShare, "HP LaserJet 400"}});
    Reader::setShared(network);
    WizardComputerController::setWindowsPageMaker([] { return std::make_shared<WizardWinDomainsController>(); });
    // Registers the same library under each of the codes 0 to 3. In the first test it knows the
    // share "HP LaserJet 400" and does not know "Laser".
    for (int code = 0; code < 4; ++code) HXDriverLibrary::registerLibrary(code, oneModel);
  }
  ~WizardWindowsTest() override {
    // Listings may still free their contexts after they answered; they must
    // be done before the environment changes back under them.
    for (auto& page : pages().viewControllers()) {
      // Only Windows pages own a listing queue; every other page on the stack is skipped.
      if (auto win = std::dynamic_pointer_cast<WizardWinPageController>(page)) {
        win->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
      }
    }
    // The hooks are cleared only after every queue is drained, so no listing still running reads a
    // reader or maker that has already been reset.
    WizardComputerController::setWindowsPageMaker({});
    Reader::setShared(nullptr);
    security::PasswordStore::shared().reset();
  }

  // The wizard opened on the Windows route's first page.
  WizardWinDomainsController* openDomains() {
    open();
    pages().pushViewController(std::make_shared<WizardWinDomainsController>(), false);
    return top<WizardWinDomainsController>();
  }
  // Waits until the page shows its items or a message.
  static bool answered(ui::HeadlessDriver& driver, WizardWinPageController& page) {
    // Returns false if neither items nor a message appear within the bound of 5, which fails the
    // ASSERT in each caller.
    return driver.waitFor([&] { return !page.items().empty() || !page.errorLabel()->text().empty(); }, 5);
  }

  // Gives DBUS_SESSION_BUS_ADDRESS a socket path that does not exist, so no session bus can be
  // reached while the fixture lives.
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  // Members are built before the constructor body runs, so `network` and `oneModel` are ready for
  // the scripting done there.
  std::shared_ptr<test::ScriptedNetwork> network = std::make_shared<test::ScriptedNetwork>();
  std::shared_ptr<test::OneModelLibrary> oneModel = std::make_shared<test::OneModelLibrary>();
};

TEST_F(WizardWindowsTest, TheComputerPageLeadsFromWorkgroupsToATestPageForTheChosenShare) {
  open();
  // With no Wi-Fi printer listed, Next leads to the no-printer page.
  next(*top<WizardWifiPrintersController>());
  auto* noPrinter = top<WizardWifiNoPrinterController>();
  choose(*noPrinter->radioGroup(), "wizard.wifi-no-printer.option.computer");
  next(*noPrinter);
  auto* computer = top<WizardComputerController>();
  ASSERT_NE(computer, nullptr);
  choose(*computer->radioGroup(), "wizard.computer.option.windows");
  next(*computer);

  auto* domains = top<WizardWinDomainsController>();
  ASSERT_NE(domains, nullptr);
  EXPECT_EQ(domains->titleLabel()->text(), "Workgroups");
  // Listings finish off the main thread; runUntilIdle then lets the page's updates run before the
  // radio group is checked.
  ASSERT_TRUE(answered(driver, *domains));
  driver.runUntilIdle();
  ASSERT_TRUE(domains->radioGroup());
  // Next stays disabled until a workgroup is tapped.
  EXPECT_FALSE(domains->btnNext()->isEnabled());
  ASSERT_TRUE(driver.tap("HOME"));
  next(*domains);

  auto* servers = top<WizardWinServersController>();
  ASSERT_NE(servers, nullptr);
  // The servers page lists the chosen workgroup, whose URL is built from its name.
  EXPECT_EQ(servers->path(), "smb://HOME");
  ASSERT_TRUE(answered(driver, *servers));
  driver.runUntilIdle();
  ASSERT_TRUE(driver.tap("SRV"));
  next(*servers);

  auto* printers = top<WizardWinPrintersController>();
  ASSERT_NE(printers, nullptr);
  // The path names only the server. The workgroup travels separately, through workgroup().
  EXPECT_EQ(printers->path(), "smb://SRV");
  EXPECT_EQ(printers->workgroup(), "HOME");
  // This page has no Next button: tapping a share row is what moves on.
  EXPECT_EQ(printers->btnNext(), nullptr);
  ASSERT_TRUE(answered(driver, *printers));
  driver.runUntilIdle();
  // Each page lists its own path once, in the order the pages were opened.
  EXPECT_EQ(network->visited(), (std::vector<std::string>{"smb://", "smb://HOME", "smb://SRV"}));
  auto& table = *printers->printersTableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 2);
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->textLabel()->text(), "HP LaserJet 400");

  // A share no driver knows asks for the model; cancelled, the row stays
  // checked and the wizard on the page.
  ASSERT_TRUE(driver.tap(table, {0, 0}));
  // The driver lookup and the alert it raises finish only after the loop runs.
  driver.runUntilIdle();
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title, "Could not find driver.");
  ASSERT_TRUE(driver.answerAlert(localized("button.cancel")));
  driver.runUntilIdle();
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(top<WizardWinPrintersController>(), printers);

  // A Wi-Fi printer chosen before, posted again as selected (as discovery
  // finding it again did), or chosen on another screen, leads to no test page.
  auto wifi = std::make_shared<HXPrinter>();
  wifi->setType(HXPrinter::kTypeWiFi);
  wifi->setPublicId("10.0.0.9:9100//ipp");
  list().addPrinter(wifi);
  list().setSelectedPrinter(wifi);
  NotificationCenter::defaultCenter().post("SELECTEDPRINTER_CHANGED", &list());
  driver.runUntilIdle();
  EXPECT_EQ(top<WizardWinPrintersController>(), printers);

  // A known model is selected, and the wizard moves on to its test page.
  ASSERT_TRUE(driver.tap(table, {0, 1}));
  driver.runUntilIdle();
  // Choosing the second row clears the check mark that the cancelled first row kept.
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->accessoryType(), ui::TableViewCellAccessoryType::None);
  ASSERT_TRUE(list().selectedPrinter());
  // The address is the server path joined to the share name, with the space left as it is.
  EXPECT_EQ(list().selectedPrinter()->address(), "smb://SRV/HP LaserJet 400");
  EXPECT_EQ(list().selectedPrinter()->type(), HXPrinter::kTypeSmb);
  ASSERT_NE(top<WizardTestPageController>(), nullptr);

  // Selections made while later pages cover it push nothing more.
  list().reportSelectedPrinter();
  NotificationCenter::defaultCenter().post("SELECTEDPRINTER_CHANGED");
  driver.runUntilIdle();
  // The stack still ends at the test page, with nothing pushed above it.
  EXPECT_EQ(pages().viewControllers().size(), 7u);
}

TEST_F(WizardWindowsTest, ANameFromTheNetworkCannotRedirectTheNextPage) {
  auto* domains = openDomains();
  ASSERT_TRUE(answered(driver, *domains));
  driver.runUntilIdle();
  ASSERT_TRUE(driver.tap("evil@host"));
  next(*domains);
  auto* servers = top<WizardWinServersController>();
  ASSERT_NE(servers, nullptr);
  // The '@' is percent-encoded as %40, so the name stays part of the host instead of splitting
  // into user-info and host under URL syntax.
  EXPECT_EQ(servers->path(), "smb://evil%40host");
}

TEST_F(WizardWindowsTest, AnEmptyOrFailedListingSaysSoInALabelTallEnoughToRead) {
  struct Case {
    const char* name;
    std::function<void(test::ScriptedNetwork&)> script;
    std::string message;
  };
  // An empty listing shows the localized nothing-found text, and a failed one shows the system
  // text for its errno, here EHOSTUNREACH.
  const Case cases[] = {
      {"empty network", [](auto& n) { n.add("smb://", {}); }, localized("error.nothing-found")},
      {"failed listing", [](auto& n) { n.fail("smb://", EHOSTUNREACH); }, std::strerror(EHOSTUNREACH)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(*network);
    // open() replaces `wizard` each time, so the destructor's drain would see only the last case's
    // pages.
    auto* domains = openDomains();
    ASSERT_TRUE(answered(driver, *domains));
    driver.runUntilIdle();
    EXPECT_EQ(domains->errorLabel()->text(), c.message);
    // The label must have real height and sit below the page's text label, not under it.
    EXPECT_GT(domains->errorLabel()->height(), 10);
    EXPECT_GE(domains->errorLabel()->top(), domains->textLabel()->bottom());
    EXPECT_EQ(domains->radioGroup(), nullptr);
    EXPECT_FALSE(domains->btnNext()->isEnabled());
    // Drained here for that reason, before the next case opens a new wizard.
    domains->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
  }
}

TEST_F(WizardWindowsTest, ARefusedComputerAsksForALoginOverThePageAndListsWithIt) {
  // The server lists its one share only when given this user name and password.
  network->lock("smb://SRV", {{Reader::kPrinterShare, "Laser"}}, "bob", "pw");
  open();
  // The printers page is pushed directly with its path and workgroup set, skipping the pages that
  // would otherwise set them.
  auto page = std::make_shared<WizardWinPrintersController>();
  page->setPath("smb://SRV");
  page->setWorkgroup("HOME");
  pages().pushViewController(page, false);
  driver.runUntilIdle();
  ASSERT_TRUE(driver.waitFor([&] { return driver.currentAlert() != nullptr; }, 5));
  EXPECT_EQ(driver.currentAlert()->title, "Access denied");
  // Fields 0 and 1 of the alert take the user name and the password, in that order.
  ASSERT_TRUE(driver.fillAlert(0, "bob"));
  ASSERT_TRUE(driver.fillAlert(1, "pw"));
  ASSERT_TRUE(driver.answerAlert("Log in"));
  ASSERT_TRUE(answered(driver, *page));
  driver.runUntilIdle();
  EXPECT_EQ(page->printersTableView()->numberOfRowsInSection(0), 1);
  // A listing that succeeded after login leaves the error label empty.
  EXPECT_EQ(page->errorLabel()->text(), "");
  // Later pages log in with what was stored.
  EXPECT_EQ(SMBManager::sharedManager().getUserAccount(), "bob");
}

}  // namespace
}  // namespace quorlane

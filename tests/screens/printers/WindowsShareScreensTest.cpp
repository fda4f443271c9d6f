// The Windows-share browser and its alerts, walking a scripted network (the
// workgroup and server levels rest on NetBIOS browsing, which loopback cannot
// carry; tests/integration/smb lists a real server).

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "../../connectivity/smb/SmbBrowsing.h"
#include "PrinterScreensFixture.h"
#include "connectivity/smb/SMBManager.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/AlphaButton.h"
#include "screens/printers/SMBAlertView.h"
#include "screens/printers/SetupPrinterController.h"
#include "screens/printers/WindowsSMBController.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using Reader = SMBDirectoryReader;

class WindowsShareScreensTest : public PrinterScreensFixture {
 protected:
  WindowsShareScreensTest() {
    // The password store is reset so no login kept from an earlier test shows on the bar; the
    // destructor resets it again for the next test.
    security::PasswordStore::shared().reset();
    // Each scripted level lists what a browse of that URL returns: the root holds workgroup HOME,
    // HOME holds server SRV, and SRV holds two printer shares.
    network->add("smb://", {{Reader::kWorkgroup, "HOME"}});
    network->add("smb://HOME", {{Reader::kServer, "SRV"}});
    network->add("smb://SRV", {{Reader::kPrinterShare, "Laser"}, {Reader::kPrinterShare, "HP LaserJet 400"}});
    // From here on, every directory listing the screens start is answered from this script instead
    // of the network.
    Reader::setShared(network);
  }
  ~WindowsShareScreensTest() override {
    // A listing may still free its context after it answered; it must be
    // done before the environment changes back under it.
    if (auto level = navigation ? top() : nullptr) {
      // Waiting on the shown level's operation queue lets a listing that already answered finish
      // releasing its context while the scripted reader is still installed.
      level->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
    }
    // Only after that wait is it sound to uninstall the script and clear the stored logins.
    Reader::setShared(nullptr);
    security::PasswordStore::shared().reset();
  }

  // The hub inside a navigation container, as the printer button opens it.
  void openHub() {
    navigation = std::make_shared<CustomNavigationController>(std::make_shared<SetupPrinterController>());
    showAsRoot(navigation);
  }
  std::shared_ptr<WindowsSMBController> top() {
    // The cast gives null when the top screen is not a share browser, which is how callers tell
    // that a tap opened nothing of this kind.
    return std::dynamic_pointer_cast<WindowsSMBController>(navigation->topViewController());
  }
  // Waits until the level shown has its answer.
  bool listed() {
    auto level = top();
    // False both when no browser is on top and when browsing has not ended within the wait.
    return level && driver.waitFor([&] { return !level->isBrowsing(); }, 5);
  }
  // The cell is dereferenced without a check, so the row must exist and be loaded.
  ui::TableViewCell& cell(int row) { return *top()->tableView()->cellForRowAtIndexPath({0, row}); }
  bool tapRow(int row) {
    bool tapped = driver.tap(*top()->tableView(), {0, row});
    // Running to idle lets any push, alert or listing that the tap started settle before the
    // caller looks.
    driver.runUntilIdle();
    return tapped;
  }

  // Pointing the session bus at a path that does not exist keeps the password store away from any
  // desktop keyring while the tests run.
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  std::shared_ptr<test::ScriptedNetwork> network = std::make_shared<test::ScriptedNetwork>();
  std::shared_ptr<CustomNavigationController> navigation;
};

TEST_F(WindowsShareScreensTest, TheHubRowWalksFromWorkgroupsToASelectedShare) {
  openHub();
  ASSERT_TRUE(driver.tap("Windows printers"));
  driver.runUntilIdle();
  ASSERT_TRUE(top());
  EXPECT_EQ(top()->title(), "Workgroups");
  // The root level has no path; the next level's path is the workgroup's URL.
  EXPECT_EQ(top()->path(), std::nullopt);
  ASSERT_TRUE(listed());
  EXPECT_EQ(cell(0).textLabel()->text(), "HOME");

  ASSERT_TRUE(tapRow(0));
  EXPECT_EQ(top()->title(), "Computers");
  EXPECT_EQ(top()->path(), "smb://HOME");
  ASSERT_TRUE(listed());
  ASSERT_TRUE(tapRow(0));
  EXPECT_EQ(top()->title(), "Windows printers");
  EXPECT_TRUE(top()->isPrinterController());
  EXPECT_EQ(top()->workgroup(), "HOME");
  ASSERT_TRUE(listed());
  // One browse per level, in order, shows each tap started exactly one listing of the row's URL.
  EXPECT_EQ(network->visited(), (std::vector<std::string>{"smb://", "smb://HOME", "smb://SRV"}));
  ASSERT_TRUE(top()->loginButton());
  driver.runUntilIdle();
  // With no stored login the server level reports the guest account.
  EXPECT_EQ(top()->loginButton()->title(), "Logged in as: guest");

  // A share no driver knows asks for the model; a known model selects it.
  auto keep = std::make_shared<test::OneModelLibrary>();
  // The same one-model library stands behind codes 0 to 3, so only a model it knows is matched;
  // the share name "Laser" is not, while "HP LaserJet 400" is.
  for (int code = 0; code < 4; ++code) HXDriverLibrary::registerLibrary(code, keep);
  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title, "Could not find driver.");
  EXPECT_EQ(driver.currentAlert()->textFields[0]->text(), "Laser");
  // The row is already checked while the model is asked for.
  EXPECT_EQ(cell(0).accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
  ASSERT_TRUE(driver.fillAlert(0, "still unknown"));
  ASSERT_TRUE(driver.answerAlert("Save"));
  driver.runUntilIdle();
  // Saving a model that no library knows does not select anything; the same form comes back
  // holding what was typed.
  ASSERT_TRUE(driver.currentAlert()) << "an unknown model asks again";
  EXPECT_EQ(driver.currentAlert()->textFields[0]->text(), "still unknown");
  ASSERT_TRUE(driver.fillAlert(0, "HP LaserJet 400"));
  ASSERT_TRUE(driver.answerAlert("Save"));
  driver.runUntilIdle();
  ASSERT_TRUE(list().selectedPrinter());
  EXPECT_EQ(list().selectedPrinter()->title(), "HP LaserJet 400");
  // The selected printer takes its title from the model and its address from the server URL plus
  // the share name.
  EXPECT_EQ(list().selectedPrinter()->address(), "smb://SRV/Laser");
  EXPECT_EQ(list().selectedPrinter()->type(), HXPrinter::kTypeSmb);
  // Only the successful save posted a selection; the unknown model posted none.
  EXPECT_EQ(selectionPosts, 1);

  // The second share is known at once; the check mark moves to it.
  ASSERT_TRUE(tapRow(1));
  // The share name matches a model directly, so no form opens.
  EXPECT_FALSE(driver.currentAlert());
  EXPECT_EQ(list().selectedPrinter()->address(), "smb://SRV/HP LaserJet 400");
  EXPECT_EQ(cell(0).accessoryType(), ui::TableViewCellAccessoryType::None);
  EXPECT_EQ(cell(1).accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
}

// A level with nothing to list (a network without workgroups, a server
// without printer shares) is an empty list: no text under it, as only a
// failed browse puts one there.
TEST_F(WindowsShareScreensTest, ALevelWithNothingInItIsAnEmptyListWithoutAMessage) {
  // These entries replace the constructor's script for the root and for SRV.
  network->add("smb://", {});
  // A file share and an IPC share are not printer shares, so the printer level must show zero rows
  // for SRV.
  network->add("smb://SRV", {{Reader::kFileShare, "Files"}, {Reader::kIpcShare, "IPC$"}});
  openHub();
  ASSERT_TRUE(driver.tap("Windows printers"));
  driver.runUntilIdle();
  ASSERT_TRUE(top());
  EXPECT_EQ(top()->title(), "Workgroups");
  ASSERT_TRUE(listed());
  driver.runUntilIdle();
  auto expectEmptyAndSilent = [&](const std::string& level) {
    EXPECT_EQ(top()->tableView()->numberOfRowsInSection(0), 0) << level;
    // Neither the empty label nor the activity box may be on screen; the label's text is printed
    // if it shows.
    EXPECT_FALSE(driver.isOnScreen(top()->emptyLabel().get())) << level << ": " << top()->emptyLabel()->text();
    EXPECT_FALSE(driver.isOnScreen(top()->activityView().get())) << level;
  };
  expectEmptyAndSilent("workgroups");

  // The printer-share level is pushed by hand because the empty root has no workgroup row to tap.
  auto shares = std::make_shared<WindowsSMBController>();
  shares->setPath("smb://SRV");
  shares->setWorkgroup("HOME");
  shares->setIsPrinterController(true);
  navigation->pushViewController(shares, false);
  driver.runUntilIdle();
  ASSERT_TRUE(listed());
  driver.runUntilIdle();
  expectEmptyAndSilent("printer shares");
}

TEST_F(WindowsShareScreensTest, ARefusedServerAsksForALoginAndTheBarShowsWhoIsLoggedIn) {
  // A locked server refuses listings until the given user and password are sent.
  network->lock("smb://SRV", {{Reader::kPrinterShare, "Laser"}}, "bob", "pw");
  openHub();
  auto level = std::make_shared<WindowsSMBController>();
  level->setPath("smb://SRV");
  level->setWorkgroup("HOME");
  level->setIsPrinterController(true);
  navigation->pushViewController(level, false);
  driver.runUntilIdle();
  // The refusal arrives from the listing, so the alert is polled for rather than expected right
  // after idle.
  ASSERT_TRUE(driver.waitFor([&] { return driver.currentAlert() != nullptr; }, 5));
  EXPECT_EQ(driver.currentAlert()->title, "Access denied");
  // Field 0 takes the user and field 1 the password.
  ASSERT_TRUE(driver.fillAlert(0, "bob"));
  ASSERT_TRUE(driver.fillAlert(1, "pw"));
  ASSERT_TRUE(driver.answerAlert("Log in"));
  // The single scripted share appearing shows the retried listing used the login.
  ASSERT_TRUE(driver.waitFor([&] { return level->itemArray().size() == 1; }, 5));
  driver.runUntilIdle();
  EXPECT_EQ(level->loginButton()->title(), "Logged in as: bob");

  // Logging out forgets the login and leaves the share level.
  ASSERT_TRUE(driver.tap(level->loginButton().get()));
  driver.runUntilIdle();
  ASSERT_TRUE(driver.answerAlert("Log out"));
  driver.runUntilIdle();
  // Advancing the clock lets the pop that follows a logout play out before the navigation stack is
  // checked.
  driver.advance(1);
  // After logout the manager is back on the guest account.
  EXPECT_EQ(SMBManager::sharedManager().getUserAccount(), "guest");
  EXPECT_NE(navigation->topViewController(), level);
}

TEST_F(WindowsShareScreensTest, AFailedBrowseSaysWhyAndALateAnswerStaysWithItsLevel) {
  // Listing HOME now fails with a POSIX error code, which the level reports as a number.
  network->fail("smb://HOME", ENOENT);
  openHub();
  auto root = std::make_shared<WindowsSMBController>();
  navigation->pushViewController(root, false);
  driver.runUntilIdle();
  ASSERT_TRUE(listed());

  ASSERT_TRUE(tapRow(0));
  ASSERT_TRUE(listed());
  // The label shows the error code of the failed browse, and it is visible.
  EXPECT_EQ(top()->emptyLabel()->text(), "SMB error: 2");
  EXPECT_FALSE(top()->emptyLabel()->isHidden());

  // While a level browses, the base's box shows and the title bar stays
  // usable: Back leaves at once and cancels the browse, so the server's late
  // refusal asks the level below for no login.
  network->lock("smb://HOME", {{Reader::kServer, "SRV"}}, "bob", "pw");
  // The listing blocks in beforeList until the gate opens, which holds the level in its browsing
  // state for as long as the test needs.
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  network->beforeList = [opened] { opened.wait(); };
  // The failed level is left first so the root's HOME row can be tapped again.
  navigation->popViewControllerAnimated(false);
  driver.advance(1);
  ASSERT_TRUE(tapRow(0));
  auto level = top();
  ASSERT_NE(level, root);
  EXPECT_TRUE(driver.isOnScreen(level->activityView().get()));
  EXPECT_EQ(driver.frameInWindow(level->activityView().get()).size,
            (ui::Size{ActivityTableViewController::kActivityBoxSize, ActivityTableViewController::kActivityBoxSize}));
  ASSERT_TRUE(driver.tap("titlebar_back_button"));
  driver.advance(1);
  EXPECT_EQ(top(), root) << "Back left the browsing level";
  // The listing is let go only after Back, so its refusal arrives at a level that is already gone.
  gate.set_value();
  // The cancelled listing ends (or never starts, had Back come first).
  root->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
  driver.advance(1);
  EXPECT_EQ(driver.currentAlert(), nullptr) << "the cancelled browse asks for no login";
  // The root keeps its own earlier answer, untouched by the late listing.
  ASSERT_EQ(root->itemArray().size(), 1u);
  EXPECT_EQ(root->itemArray()[0].name(), "HOME");
}

TEST(SMBAlertViewTest, FormsHandOverWhatWasTypedAndLetGoOnceAnswered) {
  ScopedGlobals scope;
  std::vector<std::pair<std::string, std::string>> logins;
  auto login = SMBAlertView::initLoginAlertWithTitle("T", "M", [&](const std::string& user, const std::string& pw) {
    logins.emplace_back(user, pw);
  });
  std::weak_ptr<SMBAlertView> weakLogin = login;
  ASSERT_EQ(login->alertCtr()->textFields().size(), 2u);
  EXPECT_TRUE(login->alertCtr()->textFields()[1]->isSecureTextEntry());
  login.reset();
  // Dropping the only outside reference does not free the alert; it keeps itself alive until an
  // action runs.
  ASSERT_FALSE(weakLogin.expired()) << "it keeps itself while it can be answered";
  // Action 1 of the login form reports what was typed; nothing was typed, so both strings are
  // empty.
  weakLogin.lock()->alertCtr()->actions()[1]->perform();
  EXPECT_EQ(logins, (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
  // Once answered the form lets itself go.
  EXPECT_TRUE(weakLogin.expired());

  std::vector<std::string> texts;
  auto field = SMBAlertView::initFieldAlertWithTitle("T", "M", "Laser", "Name",
                                                     [&](const std::string& text) { texts.push_back(text); });
  std::weak_ptr<SMBAlertView> weakField = field;
  EXPECT_EQ(field->alertCtr()->textFields()[0]->text(), "Laser");
  EXPECT_EQ(field->alertCtr()->textFields()[0]->placeholder(), "Name");
  field.reset();
  // Here action 1 cancels: the callback is not called, and the form still lets itself go.
  weakField.lock()->alertCtr()->actions()[1]->perform();  // cancel
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(weakField.expired());

  // A plain alert has no form controller at all.
  EXPECT_FALSE(SMBAlertView::initAlertWithTitle("T", "M")->alertCtr()) << "a plain alert builds nothing";
}

}  // namespace
}  // namespace quorlane

#pragma once
// The application launched headless, with every cloud service pointed at its
// fake (started once for the test program), the sign-in pages at the fakes'
// stand-ins, shown by the real web engine, the password store in memory and
// Documents in a fresh folder per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/View.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/online/SignInWebController.h"
#include "screens/preview/PrintPreviewController.h"
#include "sources/cloud/GoogleDriveController.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogle.h"
#include "support/FakeOneDrive.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/WebEngine.h"

namespace quorlane {

class CloudFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  CloudFixture();
  ~CloudFixture() override;

  // The navigation container of the top-most modal screen.
  CustomNavigationController* topNavigation();
  // The screen on top of the main navigation, as type T.
  template <class T>
  std::shared_ptr<T> top() {
    auto* navigation = topNavigation();
    return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
  }
  // Opens `screen` from the main menu the way its row does.
  void openFromMenu(const std::shared_ptr<ui::ViewController>& screen);
  // The preview opened by the last print, once it shows.
  PrintPreviewController* waitForPreview(double seconds = 10);
  // The sign-in screen on top, if one shows.
  SignInWebController* signInScreen();
  // Lets the sign-in screen just opened go through the stand-in's page in the
  // web engine, `way` back into the program; answers whether it closed.
  bool signInThroughPage(test::FakeSignInPage& page, test::FakeSignInPage::Way way);
  std::string rowText(ui::TableView& table, int row);
  std::string alertTitle();
  std::string alertMessage();
  void closePreview();
  bool tapRow(CustomTableViewController& screen, int row);
  // Touches the Google sign-in button once it shows and goes through the page
  // it opens, which answers `way` back into the program.
  void signInWithGoogle(ui::View& button, test::FakeSignInPage::Way way = test::FakeSignInPage::Way::Http302);
  // Opens Google Drive and signs in through the page its button opens; the
  // root's seven files are listed.
  std::shared_ptr<GoogleDriveController> openDriveSignedIn();
  bool waitFor(const std::function<bool()>& done, double seconds = 10) { return driver.waitFor(done, seconds); }

  static test::TestCertificates* certificates;
  static test::FakeGoogle* google;
  static test::FakeDropbox* dropbox;
  static test::FakeOneDrive* onedrive;

  test::TempDir documents{"cloud-documents"};
  test::ScopedEnv documentsEnv{"QUORLANE_DOCUMENTS", documents.path().string()};
  test::ScopedEnv tempEnv{"QUORLANE_TEMP", (documents.path() / "Temp").string()};
  test::ScopedEnv inboxEnv{"QUORLANE_INBOX", (documents.path() / "Inbox").string()};
  test::ScopedEnv quietDiscovery{"QUORLANE_DISCOVERY_QUIET", "1"};
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  ScopedGlobals globals;
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate;
};

}  // namespace quorlane

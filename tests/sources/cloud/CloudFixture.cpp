/*
 * Sets up the shared harness for the cloud browser tests. Once per test program, it builds test
 * certificates, starts the fake Google, Dropbox and OneDrive services and exports environment
 * variables that send the program's endpoints and CA checks to them. Each test clears the password
 * store, launches the app delegate headless and runs it until idle. Its helpers find screens by
 * going from the top modal to its navigation container and wait only through the driver's waitFor,
 * so time moves only when a test asks. The tap that opens a sign-in screen must come before
 * signInThroughPage.
 */
#include "CloudFixture.h"

#include <cstdlib>

#include "core/util/Utils.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/web/WebView.h"
#include "screens/controllers/CustomViewController.h"
#include "sources/cloud/GoogleSignInButton.h"

namespace quorlane {

// These pointers are static so every test shares them; they are created in SetUpTestSuite and
// deleted in TearDownTestSuite.
test::TestCertificates* CloudFixture::certificates = nullptr;
test::FakeGoogle* CloudFixture::google = nullptr;
test::FakeDropbox* CloudFixture::dropbox = nullptr;
test::FakeOneDrive* CloudFixture::onedrive = nullptr;

void CloudFixture::SetUpTestSuite() {
  certificates = new test::TestCertificates();
  // If the certificates are invalid, the ASSERT returns from SetUpTestSuite here, before any fake
  // is created.
  ASSERT_TRUE(certificates->valid()) << certificates->error();
  google = new test::FakeGoogle(*certificates);
  dropbox = new test::FakeDropbox(*certificates);
  onedrive = new test::FakeOneDrive(*certificates);
  // An overwrite flag of 1 replaces any value already in the environment; both CA variables name
  // the same file, so the cloud and cloud-print clients accept the fakes' certificates.
  auto set = [](const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); };
  set("QUORLANE_CLOUD_CA", certificates->caFile().string());
  set("QUORLANE_CLOUDPRINT_CA", certificates->caFile().string());
  // The Google fake supplies its own list of variables, while the Dropbox and OneDrive addresses
  // are set one by one below.
  for (const auto& [name, value] : google->settings()) set(name.c_str(), value);
  set("QUORLANE_DROPBOX_AUTH_URL", dropbox->signInPage().url("/oauth2/authorize"));
  set("QUORLANE_DROPBOX_API_URL", dropbox->url());
  set("QUORLANE_DROPBOX_CONTENT_URL", dropbox->url());
  set("QUORLANE_ONEDRIVE_AUTH_URL", onedrive->signInPage().url("/oauth20_authorize.srf"));
  set("QUORLANE_ONEDRIVE_TOKEN_URL", onedrive->url() + "/token");
  set("QUORLANE_ONEDRIVE_API_URL", onedrive->url());
}

void CloudFixture::TearDownTestSuite() {
  // The web engine shuts down first, and the fakes are deleted in the reverse order of their
  // creation; the certificates go last because each fake was built from them.
  web::Browser::shutdown();
  delete onedrive;
  delete dropbox;
  delete google;
  delete certificates;
}

CloudFixture::CloudFixture() {
  // The store is cleared so a token from an earlier test does not count as a sign-in; a test that
  // wants to start linked stores its token after this.
  security::PasswordStore::shared().reset();
  ui::Application::shared().setRecordsURLsOnly(true);
  delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  // Running until idle lets the launch finish before the test body starts.
  driver.runUntilIdle();
}

CloudFixture::~CloudFixture() {
  // Requests still running must not answer into the next test.
  driver.runUntilIdle();
  // The store is cleared again so no token outlives the test.
  security::PasswordStore::shared().reset();
}

CustomNavigationController* CloudFixture::topNavigation() {
  // This is null when the top modal is not a ModalViewController, and then null is returned.
  auto* modal = dynamic_cast<ModalViewController*>(delegate->topModalController());
  return modal ? dynamic_cast<CustomNavigationController*>(modal->contentController().get()) : nullptr;
}

void CloudFixture::openFromMenu(const std::shared_ptr<ui::ViewController>& screen) {
  auto menu = std::dynamic_pointer_cast<CustomViewController>(topNavigation()->topViewController());
  ASSERT_NE(menu, nullptr);
  menu->pushDetailController(screen);
  // Advancing one second lets the push finish before the caller looks at the screen.
  driver.advance(1);
}

// This returns null if no preview is on top within `seconds`; tests pass short waits to show that
// none opens.
PrintPreviewController* CloudFixture::waitForPreview(double seconds) {
  PrintPreviewController* preview = nullptr;
  waitFor(
      [&] {
        auto* navigation = topNavigation();
        preview = navigation ? dynamic_cast<PrintPreviewController*>(navigation->topViewController().get()) : nullptr;
        return preview != nullptr;
      },
      seconds);
  return preview;
}

SignInWebController* CloudFixture::signInScreen() {
  // The search starts from the top-most controller, not the modal, so the result is null once the
  // sign-in screen has closed.
  auto top = Utils::topMostController();
  auto* navigation = top ? dynamic_cast<ui::NavigationController*>(top.get()) : nullptr;
  return navigation ? dynamic_cast<SignInWebController*>(navigation->topViewController()) : nullptr;
}

bool CloudFixture::signInThroughPage(test::FakeSignInPage& page, test::FakeSignInPage::Way way) {
  page.setWay(way);
  // The sign-in screen shows as soon as it is asked for; the engine then
  // shows the page, posts its consent and meets the redirect.
  auto* screen = signInScreen();
  // This fails at once, without waiting, if the screen or its web view is not up and ready.
  if (!screen || !screen->webView() || !screen->webView()->ready()) return false;
  const bool closed = waitFor([&] { return signInScreen() == nullptr; }, 60);
  driver.advance(1);
  // A closed screen counts only if the fake page also recorded at least one authorization.
  return closed && !page.authorizations().empty();
}

std::string CloudFixture::rowText(ui::TableView& table, int row) {
  auto cell = table.cellForRowAtIndexPath({0, row});
  // A missing cell gives an empty string instead of a failed dereference.
  return cell ? cell->textLabel()->text() : std::string();
}

std::string CloudFixture::alertTitle() {
  auto* alert = driver.currentAlert();
  // No alert, or an alert with no title, gives an empty string, so comparisons fail instead of
  // crashing.
  return alert && alert->title ? *alert->title : std::string();
}

std::string CloudFixture::alertMessage() {
  auto* alert = driver.currentAlert();
  return alert && alert->message ? *alert->message : std::string();
}

void CloudFixture::closePreview() {
  driver.advance(1);  // the preview's own opening animation ends first
  delegate->dismissModalControllerAnimated(false, {});
  driver.advance(1);
}

bool CloudFixture::tapRow(CustomTableViewController& screen, int row) {
  bool tapped = driver.tap(*screen.tableView(), {0, row});
  // Running until idle lets the tap's work finish before this returns whether the driver hit the
  // row.
  driver.runUntilIdle();
  return tapped;
}

void CloudFixture::signInWithGoogle(ui::View& button, test::FakeSignInPage::Way way) {
  // EXPECT is used here, so a button that never shows is reported and the sign-in is still tried.
  EXPECT_TRUE(waitFor([&] { return button.alpha() == 1; }));
  driver.tap(&button);
  EXPECT_TRUE(signInThroughPage(google->signInPage(), way));
}

std::shared_ptr<GoogleDriveController> CloudFixture::openDriveSignedIn() {
  auto drive = std::make_shared<GoogleDriveController>();
  openFromMenu(drive);
  signInWithGoogle(*drive->googleSignInButton());
  EXPECT_TRUE(waitFor([&] { return drive->driveFiles().size() == 7; }));
  return drive;
}

}  // namespace quorlane

// Each cloud browser against its fake service, headless: sign in, list,
// walk a folder and back, fetch and print, refuse, cancel and sign out.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CloudFixture.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/web/WebView.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/TextPageProvider.h"
#include "sources/cloud/BoxController.h"
#include "sources/cloud/CloudServicesController.h"
#include "sources/cloud/DropboxController.h"
#include "sources/cloud/GoogleDriveController.h"
#include "sources/cloud/GoogleSignInButton.h"
#include "sources/cloud/OneDriveController.h"
#include "sources/cloud/iCloudController.h"
#include "support/CapturingLogSink.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string providerFile(PrintPreviewController* preview) {
  auto pdf = preview ? std::dynamic_pointer_cast<PDFPageProvider>(preview->pageProvider()) : nullptr;
  return pdf ? pdf->url().filename().string() : std::string();
}

class CloudBrowsersTest : public CloudFixture {
 protected:
  // Drive, signed in, back at the root after a visit to Work: the root's
  // second page, which the service refuses once, has been asked for, so the
  // listing is under way and would ask again after a pause.
  std::shared_ptr<GoogleDriveController> openDriveWithTheRootListingUnderWay() {
    auto drive = openDriveSignedIn();
    tapRow(*drive, 0);  // Work
    EXPECT_TRUE(waitFor([&] { return drive->driveFiles().size() == 1; }));
    google->clearRequests();
    tapRow(*drive, 0);
    EXPECT_TRUE(waitFor([&] { return google->requestsTo("/drive/v3/files").size() == 2; }));
    return drive;
  }

  // Opens the file picker from the cloud menu and picks `file` in it.
  bool pick(const std::string& file) {
    picker = std::make_shared<iCloudController>();
    openFromMenu(picker);
    driver.tap(picker->btnLogin().get());
    driver.advance(1);
    return driver.tap(file);
  }

  std::shared_ptr<iCloudController> picker;
};

TEST_F(CloudBrowsersTest, TheCloudMenuListsItsFourServicesAndOpensThem) {
  auto menu = std::make_shared<CloudServicesController>();
  openFromMenu(menu);
  auto& table = *menu->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 4);
  EXPECT_EQ(rowText(table, 0), "Google Drive");
  EXPECT_EQ(rowText(table, 1), "Dropbox");
  EXPECT_EQ(rowText(table, 2), "OneDrive");
  EXPECT_EQ(rowText(table, 3), "iCloud Drive");
  for (int row = 0; row < 4; ++row) {
    EXPECT_FALSE(table.cellForRowAtIndexPath({0, row})->imageView()->image()->isPlaceholder()) << row;
  }
  tapRow(*menu, 3);
  driver.advance(1);
  EXPECT_NE(top<iCloudController>(), nullptr);
}

TEST_F(CloudBrowsersTest, DriveSignsInListsBothPagesWalksAFolderAndSignsOut) {
  auto log = test::CapturingLogSink::install();
  auto drive = openDriveSignedIn();
  EXPECT_EQ(drive->accountButton()->title(), std::optional<std::string>("Logged in as Ada"));
  // Two pages, the second after one refusal, make one list.
  EXPECT_EQ(rowText(*drive->tableView(), 0), "Work");
  EXPECT_EQ(rowText(*drive->tableView(), 3), "notes.txt");
  EXPECT_EQ(google->requestsTo("/drive/v3/files").size(), 3u);

  tapRow(*drive, 0);
  ASSERT_TRUE(waitFor([&] { return drive->driveFiles().size() == 1; }));
  EXPECT_EQ(rowText(*drive->tableView(), 0), localized("button.back"));
  EXPECT_EQ(rowText(*drive->tableView(), 1), "Inner.pdf");
  EXPECT_EQ(drive->backWay(), (std::vector<std::string>{"root", test::FakeGoogle::kFolderId}));
  tapRow(*drive, 0);
  ASSERT_TRUE(waitFor([&] { return drive->isRoot() && drive->driveFiles().size() == 7; }));
  EXPECT_EQ(drive->screenCounter(), 0);

  // No token reaches the settings archive or a log line.
  for (const auto& entry : fs::recursive_directory_iterator(documents.path())) {
    if (!entry.is_regular_file()) continue;
    auto text = readAll(entry.path());
    EXPECT_EQ(text.find(test::FakeGoogle::kAccessToken), std::string::npos) << entry.path();
    EXPECT_EQ(text.find(test::FakeGoogle::kRefreshToken), std::string::npos) << entry.path();
  }
  for (const auto& line : log->texts()) {
    EXPECT_EQ(line.find(test::FakeGoogle::kAccessToken), std::string::npos) << line;
    EXPECT_EQ(line.find(test::FakeGoogle::kRefreshToken), std::string::npos) << line;
  }

  driver.tap(drive->accountButton().get());
  ASSERT_TRUE(waitFor([&] { return drive->googleSignInButton()->alpha() == 1; }));
  EXPECT_TRUE(drive->driveFiles().empty());
  EXPECT_EQ(drive->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(CloudBrowsersTest, ALinkWithAnotherStateDuringASignInChangesNothingAndThePageStillSignsIn) {
  google->clearRequests();
  auto drive = std::make_shared<GoogleDriveController>();
  openFromMenu(drive);
  ASSERT_TRUE(waitFor([&] { return drive->googleSignInButton()->alpha() == 1; }));
  google->signInPage().setWay(test::FakeSignInPage::Way::Held);
  driver.tap(drive->googleSignInButton().get());
  ASSERT_TRUE(waitFor([&] { return !google->signInPage().authorizations().empty(); }, 60));

  // Another program hands the window the attacker's own code while the page waits.
  const std::string forged = kits::GoogleSignIn::sharedInstance().redirectURI() + "?code=" +
                             test::FakeGoogle::kAuthorizationCode;
  EXPECT_FALSE(delegate->application_openURL(forged));
  EXPECT_FALSE(delegate->application_openURL(forged + "&state=guessed"));
  driver.advance(1);
  EXPECT_TRUE(google->requestsTo("/token").empty());
  EXPECT_EQ(drive->googleSignInButton()->alpha(), 1);
  auto* page = signInScreen();
  ASSERT_NE(page, nullptr) << "the sign-in page stays up";

  page->webView()->evaluateScript("document.getElementById('allow').click()");
  ASSERT_TRUE(waitFor([&] { return drive->driveFiles().size() == 7; }, 60));
  EXPECT_EQ(drive->accountButton()->title(), std::optional<std::string>("Logged in as Ada"));
  EXPECT_EQ(google->requestsTo("/token").size(), 1u);
}

TEST_F(CloudBrowsersTest, LeavingDriveStopsItsListingAndTheListingsRetries) {
  auto drive = openDriveWithTheRootListingUnderWay();
  ASSERT_FALSE(HasFailure());
  topNavigation()->popViewControllerAnimated(true);
  // The refusal arrives, and the pause after it passes.
  EXPECT_FALSE(waitFor([&] { return google->requestsTo("/drive/v3/files").size() > 2; }, 2));
}

TEST_F(CloudBrowsersTest, SigningOutOnDriveEndsTheListingUnderWay) {
  auto drive = openDriveWithTheRootListingUnderWay();
  ASSERT_FALSE(HasFailure());
  driver.tap(drive->accountButton().get());
  EXPECT_FALSE(waitFor([&] { return google->requestsTo("/drive/v3/files").size() > 2; }, 2));
  EXPECT_TRUE(drive->driveFiles().empty());
  EXPECT_EQ(drive->googleSignInButton()->alpha(), 1);
}

TEST_F(CloudBrowsersTest, DriveExportsGoogleDocsAndRefusesText) {
  auto drive = openDriveSignedIn();
  // The Google document at the root shows the Word icon and prints as an export.
  EXPECT_EQ(drive->entryIcon(2), "icon_word");
  tapRow(*drive, 2);
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(providerFile(preview), "converted.pdf");
  auto exports = google->requestsTo("/drive/v3/files/file-doc/export");
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_EQ(test::queryParameter(exports[0], "mimeType"), "application/pdf");
  closePreview();
  ASSERT_EQ(top<GoogleDriveController>(), drive);

  ASSERT_TRUE(tapRow(*drive, 3));  // notes.txt
  ASSERT_NE(driver.currentAlert(), nullptr);
  EXPECT_EQ(alertTitle(), localized("unsupported.file.title"));
  driver.answerAlert(0);
  EXPECT_TRUE(google->requestsTo("/drive/v3/files/file-txt").empty());

  // A name with folders in it is written as one file inside Temp.
  tapRow(*drive, 6);
  preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  auto pdf = std::dynamic_pointer_cast<PDFPageProvider>(preview->pageProvider());
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->url().parent_path(), Paths::temp());
  EXPECT_EQ(pdf->url().filename().string().find('/'), std::string::npos);
}

TEST_F(CloudBrowsersTest, DriveCancelledSlowDownloadEndsSilentlyAndAFailedListingAlerts) {
  auto drive = openDriveSignedIn();
  google->setSlowBodyStalls(true);
  tapRow(*drive, 5);  // Slow.pdf
  ASSERT_TRUE(drive->downloadAlert()->isVisible());
  driver.answerAlert(0);
  driver.advance(2.5);
  google->setSlowBodyStalls(false);
  EXPECT_EQ(driver.currentAlert(), nullptr);
  EXPECT_EQ(waitForPreview(0.5), nullptr);

  drive->loadDriveFilesWithParentID(test::FakeGoogle::kBrokenFolderId);
  ASSERT_TRUE(waitFor([&] { return driver.currentAlert() != nullptr; }));
  EXPECT_EQ(alertTitle(), "Error");
  EXPECT_EQ(alertMessage(), "File not found: folder.");
  EXPECT_EQ(drive->driveFiles().size(), 7u);  // the list stays
}

TEST_F(CloudBrowsersTest, DropboxLinksThroughTheOpenUrlPathAndWalksItsFolders) {
  auto screen = std::make_shared<DropboxController>();
  openFromMenu(screen);
  EXPECT_EQ(screen->accountButton()->title(), localized("login.button.text"));
  auto& client = kits::DropboxClient::shared();
  // Refused on the page: the redirect carries no token and nothing is linked.
  dropbox->signInPage().setGranting(false);
  driver.tap(screen->accountButton().get());
  EXPECT_TRUE(signInThroughPage(dropbox->signInPage(), test::FakeSignInPage::Way::Http302));
  dropbox->signInPage().setGranting(true);
  EXPECT_FALSE(client.isLinked());
  EXPECT_EQ(screen->accountButton()->title(), localized("login.button.text"));
  // Granted: the token comes in the fragment of an address the page's script goes to.
  driver.tap(screen->accountButton().get());
  ASSERT_TRUE(signInThroughPage(dropbox->signInPage(), test::FakeSignInPage::Way::Script));
  ASSERT_TRUE(waitFor([&] { return screen->boxFiles().size() == 6; }));
  EXPECT_EQ(screen->accountButton()->title(), localized("logout.button.text"));

  tapRow(*screen, 0);  // Photos
  ASSERT_TRUE(waitFor([&] { return screen->boxFiles().size() == 1; }));
  EXPECT_EQ(rowText(*screen->tableView(), 1), "Inner.pdf");
  tapRow(*screen, 0);
  ASSERT_TRUE(waitFor([&] { return screen->isRoot() && screen->boxFiles().size() == 6; }));

  tapRow(*screen, 3);  // README: no extension
  EXPECT_EQ(alertTitle(), localized("unsupported.file.title"));
  driver.answerAlert(0);
  tapRow(*screen, 4);  // gone.pdf
  // The refusal closes the download alert and is told at once.
  ASSERT_TRUE(waitFor([&] { return alertTitle() == "Route error"; }));
  EXPECT_FALSE(screen->downloadAlert()->isVisible());
  EXPECT_EQ(alertMessage(), "Invalid path: not_found");
  driver.answerAlert(0);

  tapRow(*screen, 1);  // Report.PDF
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(providerFile(preview), "Report.PDF");
  closePreview();

  driver.tap(screen->accountButton().get());
  EXPECT_TRUE(screen->boxFiles().empty());
  EXPECT_EQ(screen->accountButton()->title(), localized("login.button.text"));
  EXPECT_FALSE(client.isLinked());
}

TEST_F(CloudBrowsersTest, DropboxCancelledDownloadEndsSilently) {
  security::PasswordStore::shared().setPassword(test::FakeDropbox::kAccessToken,
                                                kits::DropboxClient::kPasswordService,
                                                kits::DropboxClient::shared().appKey());
  auto screen = std::make_shared<DropboxController>();
  openFromMenu(screen);
  // Opened while linked: the root is listed without a touch.
  ASSERT_TRUE(waitFor([&] { return screen->boxFiles().size() == 6; }));
  dropbox->setSlowBodyStalls(true);
  tapRow(*screen, 5);
  ASSERT_TRUE(screen->downloadAlert()->isVisible());
  driver.answerAlert(0);
  driver.advance(2.5);
  dropbox->setSlowBodyStalls(false);
  EXPECT_EQ(driver.currentAlert(), nullptr);
  EXPECT_EQ(waitForPreview(0.5), nullptr);
}

TEST_F(CloudBrowsersTest, OneDriveSignsInAndFetchesContentBehindARedirect) {
  auto screen = std::make_shared<OneDriveController>();
  openFromMenu(screen);
  ASSERT_TRUE(waitFor([&] { return screen->accountButton()->title() == localized("login.button.text"); }));
  driver.tap(screen->accountButton().get());
  // The page's 302 goes to the service's own https address for desktop
  // programs, which the screen takes without loading it.
  ASSERT_TRUE(signInThroughPage(onedrive->signInPage(), test::FakeSignInPage::Way::Http302));
  ASSERT_TRUE(waitFor([&] { return screen->fileList().size() == 4; }));
  EXPECT_EQ(screen->accountButton()->title(), localized("logout.button.text"));
  EXPECT_TRUE(screen->isRoot());

  tapRow(*screen, 0);
  EXPECT_FALSE(screen->isRoot());
  ASSERT_TRUE(waitFor([&] { return screen->fileList().size() == 1; }));
  tapRow(*screen, 0);
  ASSERT_TRUE(waitFor([&] { return screen->isRoot() && screen->fileList().size() == 4; }));

  tapRow(*screen, 2);  // notes.txt
  EXPECT_EQ(alertTitle(), localized("unsupported.file.title"));
  driver.answerAlert(0);
  tapRow(*screen, 1);  // Report.pdf, behind a 302 to storage
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(providerFile(preview), "Report.pdf");
  EXPECT_FALSE(screen->downloadAlert()->isVisible());

  // A second screen restores the kept sign-in by itself.
  closePreview();
  auto again = std::make_shared<OneDriveController>();
  openFromMenu(again);
  ASSERT_TRUE(waitFor([&] { return again->fileList().size() == 4; }));
}

TEST_F(CloudBrowsersTest, ThePickerPrintsAPrivateCopyOfALocalTextFile) {
  test::TempDir folder("picker");
  test::ScopedEnv pickerEnv("QUORLANE_PICKER_FOLDER", folder.path().string());
  { std::ofstream(folder.path() / "notes.txt") << "Caf\xE9 au lait"; }  // ISO 8859-1, not UTF-8
  ASSERT_TRUE(pick("notes.txt"));
  driver.advance(1);
  EXPECT_EQ(waitForPreview(0.1), nullptr);  // not before 1.5 s
  driver.advance(1);
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  auto text = std::dynamic_pointer_cast<TextPageProvider>(preview->pageProvider());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->strings(), std::vector<std::string>{"Caf\xC3\xA9 au lait"});
  EXPECT_EQ(readAll(folder.path() / "notes.txt"), "Caf\xE9 au lait");
  // The copy is the user's alone, whatever the original allows.
  EXPECT_EQ(fs::status(Paths::inbox() / "notes.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A second pick within the 1.5 s of the first: the file picked last opens;
// the first's copy goes, and only that one.
TEST_F(CloudBrowsersTest, OfTwoPicksInARowTheLastOpens) {
  test::TempDir folder("picker");
  test::ScopedEnv pickerEnv("QUORLANE_PICKER_FOLDER", folder.path().string());
  { std::ofstream(folder.path() / "first.txt") << "first"; }
  { std::ofstream(folder.path() / "second.txt") << "second"; }
  ASSERT_TRUE(pick("first.txt"));
  // The picker's window goes, the picker comes again: 1 s after the first pick.
  driver.advance(0.5);
  ASSERT_TRUE(driver.tap(picker->btnLogin().get()));
  driver.advance(0.5);
  ASSERT_TRUE(driver.tap("second.txt"));
  driver.advance(2);
  EXPECT_FALSE(fs::exists(Paths::inbox() / "first.txt")) << "the first pick's copy";
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  auto text = std::dynamic_pointer_cast<TextPageProvider>(preview->pageProvider());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->strings(), std::vector<std::string>{"second"});
  EXPECT_TRUE(fs::exists(Paths::inbox() / "second.txt"));
}

TEST_F(CloudBrowsersTest, ThePickerRefusesTextOverItsBoundWithTheReason) {
  test::TempDir folder("picker");
  test::ScopedEnv pickerEnv("QUORLANE_PICKER_FOLDER", folder.path().string());
  // One byte over the bound, zeros in a sparse file: refused before it is read.
  { std::ofstream(folder.path() / "over.txt"); }
  fs::resize_file(folder.path() / "over.txt", TextPageProvider::kMaxFileBytes + 1);
  ASSERT_TRUE(pick("over.txt"));
  driver.advance(3);
  EXPECT_EQ(waitForPreview(0.5), nullptr);
  EXPECT_NE(alertMessage().find(localized("cloud.text-too-large")), std::string::npos) << alertMessage();
}

TEST_F(CloudBrowsersTest, TheBoxScreenStaysEmpty) {
  auto screen = std::make_shared<BoxController>();
  openFromMenu(screen);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(screen->accountButton()->title(), localized("loading.file.text"));
  EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  driver.tap(screen->accountButton().get());
  EXPECT_FALSE(screen->isAuthorized());
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace
}  // namespace quorlane

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/LaunchCleanup.h"
#include "app/RecordingAlerts.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/InboxCopies.h"
#include "core/util/Utils.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/security/PasswordStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/Canon.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "screens/containers/ModalViewController.h"
#include "screens/settings/PrintSettingsController.h"
#include "sources/cloud/CloudServicesHelper.h"
#include "sources/cloud/DropboxController.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

TEST(CloudServicesHelperTest, PrintableExtensionsIgnoreCase) {
  struct Case {
    const char* path;
    bool printable;
  };
  const Case cases[] = {{"a.pdf", true},        {"/x/B.PDF", true},     {"photo.JPeg", true}, {"scan.tif", true},
                        {"deck.pptx", true},     {"sheet.xls", true},    {"notes.txt", false}, {"page.html", false},
                        {"archive.pdf.zip", false}, {"noextension", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CloudServicesHelper::shared().canStartDownloadFileWithType(c.path), c.printable) << c.path;
  }
}

// The screen shown by a modal container.
ui::ViewController* contentOf(ui::ViewController* top) {
  auto* modal = dynamic_cast<ModalViewController*>(top);
  return modal ? modal->contentController().get() : top;
}

class AppDelegateTest : public ::testing::Test {
 protected:
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(AppDelegateTest, OpenedUrlsReachTheDocumentPathOnlyForFiles) {
  // Each file holds no PDF: one that reaches the document path is refused by name.
  test::TempDir dir;
  for (const char* name : {"x.pdf", "notes.txt", "Report.PDF"}) test::writeFile(dir.path() / name, "no document");
  auto alerts = std::make_shared<test::RecordingAlerts>();
  Utils::setAlertDisplay(alerts);
  EXPECT_FALSE(delegate->application_openURL("fb12345://authorize/" + (dir.path() / "x.pdf").string()));
  EXPECT_FALSE(delegate->application_openURL("https://example.com/x.pdf")) << "a link names no document";
  // Text goes to the browser, which this delegate without a window does not show.
  EXPECT_TRUE(delegate->application_openURL("file://" + (dir.path() / "notes.txt").string()));
  EXPECT_TRUE(delegate->application_openURL("file://" + (dir.path() / "Report.PDF").string()));
  // The PDF is opened on a worker; alerts are shown from the run loop.
  RunLoop::main().runUntil([&] { return !alerts->messages.empty(); }, std::chrono::seconds(10));
  RunLoop::main().runPending();
  Utils::setAlertDisplay({});
  ASSERT_EQ(alerts->messages.size(), 1u);
  EXPECT_NE(alerts->messages[0].find("Report.PDF"), std::string::npos) << alerts->messages[0];
}

TEST_F(AppDelegateTest, AnAcceptedDropboxRedirectIsLoggedAndAnnounced) {
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  security::PasswordStore::shared().reset();
  auto log = test::CapturingLogSink::install();
  int posts = 0;
  auto observer = NotificationCenter::defaultCenter().addObserver(DropboxController::kSuccessNotification, nullptr,
                                                                  [&](const Notification&) { ++posts; });
  auto& dropbox = kits::DropboxClient::shared();
  const std::string redirect = dropbox.redirectScheme() + "://2/token";
  // The state of a link just started, as the authorization page sends it back.
  auto started = [&] {
    return "&state=" + kits::urlParameter(dropbox.beginAuthorization().value_or(""), "state").value_or("");
  };
  EXPECT_FALSE(delegate->application_openURL(redirect + "#access_token=t0k&uid=7")) << "no link was started";
  EXPECT_FALSE(delegate->application_openURL(redirect + "#error=access_denied" + started()));
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(log->contains("App linked successfully!"));
  EXPECT_FALSE(dropbox.isLinked());
  EXPECT_TRUE(delegate->application_openURL(redirect + "#access_token=t0k&uid=7" + started()));
  EXPECT_EQ(posts, 1);
  auto lines = log->messages();
  auto linked = std::find_if(lines.begin(), lines.end(),
                             [](const LogMessage& m) { return m.text == "App linked successfully!"; });
  ASSERT_NE(linked, lines.end());
  EXPECT_EQ(linked->level, LogLevel::Info);
  dropbox.unlink();
  security::PasswordStore::shared().reset();
}

TEST_F(AppDelegateTest, OpenedDocumentsAreCopiedIntoTheInbox) {
  test::TempDir dir;
  auto original = dir.path() / "report.pdf";
  test::writeFile(original, "%PDF-1.4 user data");
  auto inbox = dir.path() / "Inbox";

  std::string error;
  auto first = InboxCopies::copy(original, inbox, error);
  auto second = InboxCopies::copy(original, inbox, error);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->parent_path(), inbox);
  EXPECT_EQ(first->filename(), "report.pdf");
  EXPECT_EQ(second->filename(), "report-1.pdf");
  EXPECT_EQ(test::readFile(*second), "%PDF-1.4 user data");
  EXPECT_TRUE(fs::exists(original));

  // The copies and the Inbox are the user's only, whatever the original allows.
  fs::permissions(original, fs::perms(0644));
  auto third = InboxCopies::copy(original, inbox, error);
  ASSERT_TRUE(third);
  EXPECT_EQ(fs::status(*third).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_FALSE(InboxCopies::copy(dir.path() / "missing.pdf", inbox, error));
  EXPECT_FALSE(InboxCopies::copy(dir.path(), inbox, error));
}

// Launch empties the Temp folder in use: the default one inside the data
// folder without a mark (the folder stays, held by its run), another only
// once a start made it (or found it empty) and stays,
// and a folder holding more than scratch files is left untouched, however
// its path reaches it.
TEST(LaunchCleanupTest, TempIsEmptiedOnlyWhereItHoldsNothingElse) {
  test::TempDir dir;
  test::ScopedEnv dataHome("XDG_DATA_HOME", (dir.path() / "data").string());
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (dir.path() / "Documents").string());
  const fs::path own = dir.path() / "data" / "quorlane" / "Documents" / "Temp";
  test::writeFile(own / "old" / "print.job", "x");
  {
    test::ScopedEnv defaultDocuments("QUORLANE_DOCUMENTS", "");
    LaunchCleanup::emptyTemporaryFolder(own);
  }
  EXPECT_TRUE(fs::is_directory(own));
  EXPECT_TRUE(fs::is_empty(own));

  const fs::path spool = dir.path() / "spool";
  LaunchCleanup::emptyTemporaryFolder(spool / "");
  EXPECT_TRUE(fs::is_directory(spool)) << "made by the start";
  test::writeFile(spool / "print.job", "x");
  fs::create_symlink(spool, dir.path() / "to-spool");
  LaunchCleanup::emptyTemporaryFolder(dir.path() / "to-spool");
  EXPECT_FALSE(fs::exists(spool / "print.job"));
  EXPECT_TRUE(fs::is_directory(spool));

  test::ScopedEnv home("HOME", (dir.path() / "home").string());
  test::writeFile(dir.path() / "home" / "letter.txt", "x");
  test::writeFile(dir.path() / "Documents" / "keep.txt", "x");
  test::writeFile(dir.path() / "mine" / "keep.txt", "x");
  fs::create_symlink(dir.path() / "home", dir.path() / "to-home");
  const auto cwd = fs::current_path();
  fs::current_path(dir.path() / "Documents");
  for (const fs::path& refused : {fs::path(""), fs::path("."), fs::path("Temp"), dir.path(), dir.path() / "Documents",
                                  dir.path() / "Documents" / "..", dir.path() / "home", dir.path() / "to-home",
                                  dir.path() / "to-spool" / ".." / "home", dir.path() / "mine"}) {
    LaunchCleanup::emptyTemporaryFolder(refused);
    for (const auto& file : {dir.path() / "Documents" / "keep.txt", dir.path() / "home" / "letter.txt",
                             dir.path() / "mine" / "keep.txt"}) {
      EXPECT_TRUE(fs::exists(file)) << refused << ": " << file;
    }
  }
  fs::current_path(cwd);
}

TEST_F(AppDelegateTest, ModalTransitionsRunOneAtATime) {
  ui::HeadlessDriver driver;
  auto root = std::make_shared<ui::ViewController>();
  driver.setRootViewController(root);
  EXPECT_EQ(delegate->topModalController(), root.get());

  auto first = std::make_shared<ui::ViewController>();
  auto second = std::make_shared<ui::ViewController>();
  delegate->presentModalController(first);
  EXPECT_TRUE(delegate->modalTransition());
  delegate->presentModalController(second);  // refused while the first slides in
  bool dismissed = false;
  delegate->dismissModalControllerAnimated(true, [&] { dismissed = true; });
  driver.advance(1);
  EXPECT_FALSE(dismissed);
  EXPECT_FALSE(delegate->modalTransition());
  EXPECT_EQ(contentOf(delegate->topModalController()), first.get());

  delegate->presentModalController(second);
  driver.advance(1);
  EXPECT_EQ(contentOf(delegate->topModalController()), second.get());
  delegate->dismissModalControllerAnimated(true, [&] { dismissed = true; });
  driver.advance(1);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(contentOf(delegate->topModalController()), first.get());
}

TEST_F(AppDelegateTest, LaunchCreatesTheServicesAndClearsTemp) {
  LaunchCleanup::emptyTemporaryFolder(Paths::temp());  // the start before
  fs::create_directories(Paths::temp() / "left-over");
  ui::HeadlessDriver driver;
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  EXPECT_FALSE(fs::exists(Paths::temp() / "left-over"));
  auto& g = globals();
  EXPECT_EQ(ModalPresenter::shared(), delegate);
  EXPECT_TRUE(g.settings && g.printerList && g.gutenprint && g.hplip && g.wifiScanner && g.printManager);
  EXPECT_EQ(HXDriverLibrary::getLibrary(HXPrinter::kLibraryEpson), std::static_pointer_cast<HXDriverLibrary>(g.epson));
  EXPECT_EQ(HXDriverLibrary::getLibrary(HXPrinter::kLibraryCanon), std::static_pointer_cast<HXDriverLibrary>(g.canon));
  EXPECT_EQ(g.currentPrinter, nullptr);
  EXPECT_NE(delegate->topModalController(), nullptr);
  // The SMB client library and its hundred dependencies load on the first
  // SMB call, not with the first screen.
  EXPECT_EQ(test::readFile("/proc/self/maps").find("libsmbclient"), std::string::npos);
}

TEST_F(AppDelegateTest, ARestoredPrinterGetsItsDriversPapersTraysAndQualitiesBack) {
  test::TempDir dir;
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", dir.path().string());
  // The run before: a printer picked, a quality chosen, the list stored.
  {
    ScopedGlobals before;
    auto gutenprint = std::make_shared<Gutenprint>();
    HXDriverLibrary::registerLibrary(0, gutenprint);
    globals().settings = std::make_shared<Settings>();
    auto list = std::make_shared<HXPrinterList>();
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(HXPrinter::kTypeWiFi);
    printer->setPublicId("10.0.0.9:9100/(null)");
    printer->setProtocol("_pdl-datastream._tcp.");
    printer->setDriver("Canon BJC-50,0,bjc-50");
    ASSERT_TRUE(gutenprint->setDriverDetails(*printer));
    list->addPrinter(printer);
    list->setSelectedPrinter(printer);
    ASSERT_FALSE(printer->qualities().empty());
    printer->profile()->setQuality(printer->qualities().begin()->first);
    list->commitChanges();
  }
  ui::HeadlessDriver driver;
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  auto printer = globals().currentPrinter;
  ASSERT_TRUE(printer);
  EXPECT_FALSE(printer->papers().empty());
  EXPECT_FALSE(printer->bins().empty());
  ASSERT_FALSE(printer->qualities().empty());
  auto settings = PrintSettingsController::create();
  std::optional<PrintSettingsController::Row> quality;
  for (int s = 0; s < settings->numberOfSections(); ++s) {
    for (int r = 0; r < settings->numberOfRows(s); ++r) {
      if (settings->row(s, r).title == localized("options.quality")) quality = settings->row(s, r);
    }
  }
  ASSERT_TRUE(quality);
  EXPECT_EQ(quality->value, printer->qualities().begin()->second);
}

}  // namespace
}  // namespace quorlane

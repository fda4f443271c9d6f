// The whole print path, headless: a PDF opened from outside, its preview,
// a page left out, and a job through the raw sender and the Gutenprint
// adapter to a listener on a loopback port; photos of the shared album whose
// files went away before Print; and a job to a printer that never answers,
// cancelled from its status.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/RawJobListener.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/views/PrintStatusView.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/TopBar.h"
#include "sources/photos/GalleryImagesController.h"
#include "sources/photos/PhotoFixtures.h"
#include "support/MisbehavingPeer.h"
#include "support/PclRasterReader.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The navigation container inside a modal container.
CustomNavigationController* navigationOf(ui::ViewController* top) {
  auto* modal = dynamic_cast<ModalViewController*>(top);
  return modal ? dynamic_cast<CustomNavigationController*>(modal->contentController().get()) : nullptr;
}

// Selects a Gutenprint "Generic PCL 5e" printer at `address` that takes
// jobs over `protocol`; false when the driver does not take it.
bool selectPclPrinter(const std::string& address, const std::string& protocol,
                      std::optional<std::string> resourcePath = std::nullopt) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setProtocol(protocol);
  printer->setAddress(address);
  printer->setResourcePath(std::move(resourcePath));
  printer->setTitle("Laser test printer");
  printer->setOnline(true);
  auto driverName = HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "pcl-g_5e", "Generic PCL 5e");
  printer->setDriver(driverName);
  if (!globals().gutenprint->setDriverDetails(*printer)) return false;
  globals().printerList->addPrinter(printer);
  globals().printerList->setSelectedPrinter(printer);
  printer->profile()->setDriver(driverName);
  return true;
}

// Opens `document` from outside; the preview it shows, if it does.
PrintPreviewController* openInPreview(ui::HeadlessDriver& driver, AppDelegate& delegate, const fs::path& document) {
  auto* root = delegate.topModalController();
  if (!delegate.openDocument(document)) return nullptr;
  // The document opens on a worker; the preview then slides in.
  driver.waitFor([&] { return delegate.topModalController() != root; }, 30);
  driver.advance(1);
  auto* navigation = navigationOf(delegate.topModalController());
  return navigation ? dynamic_cast<PrintPreviewController*>(navigation->topViewController().get()) : nullptr;
}

// Takes one connection on a loopback port and counts what arrives until the
// printer side hangs up.
class RawListener {
 public:
  RawListener()
      : thread_([this] {
          auto peer = server_.accept(std::chrono::seconds(120));
          if (!peer.valid()) return;
          received_ = peer.receiveAll(std::chrono::seconds(60)).size();
          closed_ = true;
        }) {}
  ~RawListener() {
    server_.stopAccepting();
    thread_.join();
  }
  std::string address() const { return server_.address(); }
  size_t received() const { return received_; }
  bool closed() const { return closed_; }

 private:
  test::LoopbackServer server_;
  std::atomic<size_t> received_{0};
  std::atomic<bool> closed_{false};
  std::thread thread_;  // last: it uses the members above
};

TEST(PrintPathTest, OpenedPdfIsPreviewedAndPrintedWithoutTheExcludedPage) {
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  RawListener listener;
  test::TempDir outside;
  auto document = outside.path() / "Three pages.PDF";
  ASSERT_TRUE(test::writeBarsPdf(document, 3));

  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));

  ASSERT_TRUE(selectPclPrinter(listener.address(), "_pdl-datastream._tcp."));
  auto* preview = openInPreview(driver, *delegate, document);
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(RunLoop::main().runUntil([&] {
    driver.runUntilIdle();
    return preview->thumbnailsDrawn() == 3;
  }, std::chrono::seconds(30)));
  EXPECT_EQ(preview->pageCount(), 3);
  // The user's file stays; the program works on its own copy.
  EXPECT_TRUE(fs::exists(document));
  EXPECT_TRUE(fs::exists(Paths::inbox() / "Three pages.PDF"));

  ASSERT_TRUE(driver.tap(localized("preview.page-included") + " 2"));
  EXPECT_EQ(globals().printManager->excludedPages(), std::vector<int64_t>{2});
  EXPECT_NE(driver.find(localized("preview.selected") + ": 2 / 3"), nullptr);

  std::optional<ValueDict> finished;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification& note) { finished = note.userInfo; });
  ASSERT_TRUE(driver.tap(localized("button.print")));
  auto status = std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(RunLoop::main().runUntil([&] {
    return status->textLabel()->text() == localized("status.complete") || finished.has_value();
  }, std::chrono::seconds(120)));
  EXPECT_EQ(status->textLabel()->text(), localized("status.complete"));
  EXPECT_NE(driver.find(localized("status.complete")), nullptr);
  // Cancel after the end leaves it readable.
  driver.tap(status->cancelButton().get());
  EXPECT_EQ(status->textLabel()->text(), localized("status.complete"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished.has_value(); }, std::chrono::seconds(10)));
  EXPECT_EQ(finished->count("error"), 0u);
  EXPECT_EQ(status->superview(), nullptr);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener.closed(); }, std::chrono::seconds(10)));
  EXPECT_GT(listener.received(), 0u);
}

// A document opened over a preview, then closed with Back: the preview
// below prints what it shows, its own three pages with the page left out,
// and a settings change redraws its own pages.
TEST(PrintPathTest, APreviewUncoveredAgainPrintsWhatItShows) {
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::RawJobListener listener;
  test::TempDir outside;
  auto three = outside.path() / "three.pdf";
  auto one = outside.path() / "one.pdf";
  ASSERT_TRUE(test::writeBarsPdf(three, 3));
  ASSERT_TRUE(test::writeBarsPdf(one, 1));
  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  ASSERT_TRUE(selectPclPrinter(listener.address(), "_pdl-datastream._tcp."));

  auto* first = openInPreview(driver, *delegate, three);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return first->thumbnailsDrawn() == 3; }, 30));
  ASSERT_TRUE(driver.tap(localized("preview.page-included") + " 2"));
  auto* second = openInPreview(driver, *delegate, one);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  ASSERT_TRUE(driver.waitFor([&] { return second->thumbnailsDrawn() == 1; }, 30));
  ASSERT_TRUE(driver.tap("titlebar_back_button"));
  driver.advance(1);
  auto* navigation = navigationOf(delegate->topModalController());
  ASSERT_NE(navigation, nullptr);
  ASSERT_EQ(navigation->topViewController().get(), first);
  ASSERT_TRUE(driver.waitFor([&] { return first->thumbnailsDrawn() == 3; }, 30));
  EXPECT_NE(driver.find(localized("preview.selected") + ": 2 / 3"), nullptr);
  EXPECT_EQ(first->pageCount(), 3);

  std::optional<ValueDict> finished;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification& note) { finished = note.userInfo; });
  ASSERT_TRUE(driver.tap(localized("button.print")));
  EXPECT_EQ(driver.currentAlert(), nullptr) << "no \"No pages selected\"";
  ASSERT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 120));
  EXPECT_EQ(finished->count("error"), 0u);
  auto pcl = test::readPcl(listener.bytes());
  EXPECT_EQ(pcl.error, "");
  EXPECT_EQ(pcl.pages.size(), 2u);
}

// Two photos of the shared album, their folder removed (by the user or another
// program) after the preview showed them: Print fails the job naming the
// picture instead of sending blank sheets and saying the job printed.
TEST(PrintPathTest, PhotosWhoseFilesWentAwayFailTheJobByName) {
  test::TempDir outside;
  test::ScopedEnv group("QUORLANE_GROUP", (outside / "group").string());
  const fs::path album = outside / "group" / "SharedItems" / "Album.imgprint";
  fs::create_directories(album);
  test::writePng(album / "beach.png", 40);
  test::writePng(album / "hills.png", 40);
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  RawListener listener;
  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  ASSERT_TRUE(selectPclPrinter(listener.address(), "_pdl-datastream._tcp."));

  ASSERT_TRUE(driver.tap("Shared"));
  driver.advance(1);
  ASSERT_TRUE(driver.tap(localized("gallery.title")));
  driver.advance(1);
  auto* menu = navigationOf(driver.window().rootViewController().get());
  ASSERT_NE(menu, nullptr);
  auto grid = std::dynamic_pointer_cast<GalleryImagesController>(menu->topViewController());
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(driver.tap("Select all"));
  ASSERT_TRUE(driver.tap(grid->topBar()->printButton().get()));
  driver.advance(1);
  auto* navigation = navigationOf(delegate->topModalController());
  ASSERT_NE(navigation, nullptr);
  auto* preview = dynamic_cast<PrintPreviewController*>(navigation->topViewController().get());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pageCount(), 2);

  fs::remove_all(album);
  std::optional<ValueDict> finished;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification& note) { finished = note.userInfo; });
  ASSERT_TRUE(driver.tap(localized("button.print")));
  auto status = std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished.has_value(); }, std::chrono::seconds(120)));
  ASSERT_EQ(finished->count("error"), 1u);
  const std::string* text = finished->at("error").string();
  ASSERT_NE(text, nullptr);
  const std::string error = *text;
  EXPECT_TRUE(error.find("beach.png") != std::string::npos || error.find("hills.png") != std::string::npos) << error;
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  EXPECT_NE(status->textLabel()->text(), localized("status.complete"));
}

// A printer that accepts the connection and never answers: the status stays
// usable, and its Cancel ends the job at once and leaves no spool behind.
TEST(PrintPathTest, CancelEndsAJobToAPrinterThatNeverAnswers) {
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::MisbehavingPeer printer(test::MisbehavingPeer::Mode::Silent);
  test::TempDir outside;
  auto document = outside.path() / "Two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  auto delegate = std::make_shared<AppDelegate>();
  driver.setRootViewController(delegate->application_didFinishLaunching(false));
  ASSERT_TRUE(selectPclPrinter(printer.address(), "_ipp._tcp.", "ipp/print"));
  auto* preview = openInPreview(driver, *delegate, document);
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return preview->thumbnailsDrawn() == 2; }, 30));

  std::optional<ValueDict> finished;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification& note) { finished = note.userInfo; });
  ASSERT_TRUE(driver.tap(localized("button.print")));
  auto status = std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  ASSERT_NE(status, nullptr);
  // The printer has the connection and says nothing.
  ASSERT_TRUE(driver.waitFor([&] { return printer.connections() >= 1; }, 30));
  driver.advance(1);
  EXPECT_FALSE(finished.has_value());

  ASSERT_TRUE(driver.waitFor([&] { return status->superview() != nullptr; }, 10)) << "the status shows";
  EXPECT_EQ(status->cancelButton()->currentTitle(), localized("button.cancel"));
  ASSERT_TRUE(driver.tap(status->cancelButton().get()));
  ASSERT_TRUE(driver.waitFor([&] { return status->textLabel()->text() == "Stopped"; }, 5));
  // A second Cancel on the job's end leaves it readable.
  driver.tap(status->cancelButton().get());
  EXPECT_EQ(status->textLabel()->text(), "Stopped");
  ASSERT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 5)) << "Cancel ends the wait";
  EXPECT_TRUE(driver.waitFor([&] { return status->superview() == nullptr; }, 5));
  EXPECT_TRUE(driver.waitFor([&] { return printer.allClosedByClient(); }, 5)) << "the connection is let go";
  EXPECT_FALSE(fs::exists(Paths::temp() / "print.job"));
  // The preview is in front again and takes the next tap.
  EXPECT_NE(driver.find(localized("button.print")), nullptr);
}

}  // namespace
}  // namespace quorlane

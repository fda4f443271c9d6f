/*
 * Drives PrintManager through a TestManager whose createJobSender records the sender kind and
 * hands back one RecordingSender. A test can therefore start a job and then steer it by calling
 * the jobSender_ callbacks as a real sender would. The fixture uses a virtual clock and scoped
 * globals, registers the print services and installs a FakePageProvider. Each case picks the
 * printer through globals().currentPrinter and calls recalcPage before reading geometry. advance
 * moves the virtual clock and runs due main-loop work, which is how a job reaches its timed end
 * after kSuccessDelay or kFailureDelay.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "FakePageProvider.h"
#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "integration/support/LoopbackServer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PhotoLibrary.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "printing/manager/JobSender.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/PrinterCheck.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhonePhotoCache.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/TextPageProvider.h"
#include "screens/views/PrintStatusView.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using Kind = PrintManager::SenderKind;

class RecordingSender : public JobSender {
 public:
  // Holds the page count the manager started the sender with; it is empty when no job reached the
  // sender, and the tests read it with has_value or as a bool.
  std::optional<int64_t> started;
  int stops = 0;
  void startPages(int64_t count) override { started = count; }
  void stop() override { ++stops; }
};

class TestManager : public PrintManager {
 public:
  std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
  std::optional<Kind> asked;

 protected:
  std::shared_ptr<JobSender> createJobSender(Kind kind) override {
    asked = kind;
    // Kind::None yields no sender; PrinterWithoutSenderEndsTheJob checks that the manager then
    // ends the job.
    return kind == Kind::None ? nullptr : sender;
  }
};

// Builds an online network printer with one profile and one paper. The cases read paper sides as
// tenths of a millimetre: 2100 at 300 dpi is 210 mm, 8.27 in, 2480 pixels. Type 1 with the
// _pdl-datastream protocol selects Kind::Raw in the sender table.
std::shared_ptr<HXPrinter> makePrinter(int32_t width, int32_t height, int32_t dpi, bool landscape, int32_t type = 1) {
  auto paper = std::make_shared<HXPaper>();
  paper->setWidth(width);
  paper->setHeight(height);
  auto profile = std::make_shared<HXProfile>();
  profile->setPaper(paper);
  profile->setLandscape(landscape);
  auto printer = std::make_shared<HXPrinter>();
  printer->setProfile(profile);
  printer->setDpi(dpi);
  printer->setType(type);
  printer->setOnline(true);
  printer->setTitle("Test printer");
  printer->setProtocol("_pdl-datastream._tcp.");
  return printer;
}

class PrintManagerTest : public ::testing::Test {
 protected:
  PrintManagerTest() {
    registerPrintServices();
    // The delegate becomes the shared presenter so alerts reach the headless driver. The
    // destructor clears it again because the shared presenter outlives the fixture.
    ModalPresenter::setShared(delegate);
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    globals().printManager = manager;
    manager->setPageProvider(provider);
  }

  ~PrintManagerTest() override { ModalPresenter::setShared({}); }

  // dynamic_cast on a reference throws std::bad_cast if the status is not a PrintStatusView.
  PrintStatusView& statusView() { return dynamic_cast<PrintStatusView&>(*manager->status()); }

  // Converts seconds to the clock's duration and moves the virtual clock. runPending then fires
  // the timers that came due; without it a delay would pass with nothing happening.
  void advance(double seconds) {
    RunLoop::main().advanceClock(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
    RunLoop::main().runPending();
  }

  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::shared_ptr<TestManager> manager = std::make_shared<TestManager>();
  std::shared_ptr<test::FakePageProvider> provider = std::make_shared<test::FakePageProvider>();
};

TEST_F(PrintManagerTest, PageGeometryFollowsTheSelectedProfile) {
  struct Case {
    const char* name;
    std::shared_ptr<HXPrinter> printer;
    int32_t margin;
    gfx::Size page;
    gfx::Rect rect;
    const char* locale = "en_US.UTF-8";
  };
  // Without a chosen paper the page is the locale's paper.
  auto noPaper = makePrinter(2100, 2970, 300, false);
  noPaper->profile()->setPaper(nullptr);
  // Margins are in paper units and are clamped. 200 at 300 dpi is 20 mm, 236 pixels a side, which
  // leaves 3508 − 472 = 3036 by 2008 in landscape. 9000 is cut to a quarter of the short side, 620
  // of 2480, giving 1240 × 2268. Letter appears as 2551 × 3295, which is 216 × 279 mm at 300 dpi.
  // Rects are x, y, width, height.
  const Case cases[] = {
      {"A4 landscape at 300 dpi", makePrinter(2100, 2970, 300, true), 200, {3508, 2480}, {236, 236, 3036, 2008}},
      {"margin clamped to a quarter", makePrinter(2100, 2970, 300, false), 9000, {2480, 3508}, {620, 620, 1240, 2268}},
      {"A4 paper in the US stays A4", makePrinter(2100, 2970, 300, false), 0, {2480, 3508}, {0, 0, 2480, 3508}},
      {"no printer, US: Letter at 300 dpi", nullptr, 0, {2551, 3295}, {0, 0, 2551, 3295}},
      {"no printer, Germany: A4 at 300 dpi", nullptr, 0, {2480, 3508}, {0, 0, 2480, 3508}, "de_DE.UTF-8"},
      {"no profile paper, US: Letter", noPaper, 0, {2551, 3295}, {0, 0, 2551, 3295}},
      {"no profile paper, Britain: A4", noPaper, 0, {2480, 3508}, {0, 0, 2480, 3508}, "en_GB.UTF-8"},
      {"zero paper side, US: Letter", makePrinter(0, 2970, 300, false), 0, {2551, 3295}, {0, 0, 2551, 3295}},
      {"zero paper side, France: A4", makePrinter(0, 2970, 300, false), 0, {2480, 3508}, {0, 0, 2480, 3508}, "fr_FR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The locale chooses the paper only when there is no printer, no paper or a zero side; a real
    // A4 paper stays A4 under a US locale.
    test::ScopedEnv locale("LC_ALL", c.locale);
    globals().currentPrinter = c.printer;
    provider->margin = c.margin;
    manager->recalcPage();
    EXPECT_EQ(manager->pageSize(), c.page);
    EXPECT_EQ(manager->printRect(), c.rect);
  }
}

TEST_F(PrintManagerTest, SenderPositionsSkipExcludedPages) {
  std::vector<int64_t> excluded = {2, 3};
  // Positions count kept pages from 1. With pages 2 and 3 left out the kept pages are 1, 4 and 5,
  // so position 2 gives 4 and position 3 gives 5; position 0 comes back unchanged.
  EXPECT_EQ(PrintManager::includedPageAt(0, excluded), 0);
  EXPECT_EQ(PrintManager::includedPageAt(1, excluded), 1);
  EXPECT_EQ(PrintManager::includedPageAt(2, excluded), 4);
  EXPECT_EQ(PrintManager::includedPageAt(3, excluded), 5);
  manager->setExcludedPages(excluded);
  EXPECT_EQ(manager->countIncludedPages(5), 3);

  globals().currentPrinter = makePrinter(100, 100, 254, false);
  manager->recalcPage();
  provider->pages = 5;
  manager->printWithoutPreview(nullptr);
  // Five pages less the two excluded leaves three for the sender.
  ASSERT_EQ(manager->sender->started, 3);
  gfx::Image delivered;
  // The arguments are page 1 of 3, copy 2 of 2. The label shows (2 − 1) × 3 + 1 = 4 of 3 × 2 = 6,
  // and only content page 1 is prepared.
  manager->jobSender_ImageAsyncForPage(1, 3, 2, 2, [&](gfx::Image image) { delivered = image; });
  EXPECT_EQ(statusView().progressLabel()->text(), localized("status.page") + " 4/6");
  EXPECT_EQ(provider->prepared, std::vector<int64_t>{1});
  ASSERT_FALSE(delivered.isNull());
  // The 100 × 100 paper at 254 dpi is 10 mm, exactly 100 pixels a side.
  EXPECT_EQ(delivered.width(), 100);
  EXPECT_EQ(delivered.height(), 100);
}

TEST_F(PrintManagerTest, ThumbnailsFitThePageCentred) {
  globals().currentPrinter = makePrinter(100, 200, 254, false);
  provider->margin = 0;
  manager->recalcPage();
  gfx::Image thumb;
  // The 100 × 200 page scaled into 100 × 100 is 50 × 100, so x = 20 and x = 80 fall outside the
  // page and x = 50 falls inside its black print rect.
  manager->resolveImageForPage(1, {100, 100}, [&](gfx::Image image) { thumb = image; });
  ASSERT_FALSE(thumb.isNull());
  // The page is 50 wide in a 100-wide image, starting at 25 + 2.
  EXPECT_EQ(thumb.pixel(20, 50), 0xFFFFFFFFu);
  EXPECT_EQ(thumb.pixel(50, 50), 0xFF000000u);
  EXPECT_EQ(thumb.pixel(80, 50), 0xFFFFFFFFu);
  // tempImage keeps the size of the thumbnail that was asked for, not the page size.
  EXPECT_EQ(manager->tempImage().width(), 100);
}

TEST_F(PrintManagerTest, SenderTableByTypeAndProtocol) {
  struct Case {
    int32_t type;
    std::optional<std::string> protocol;
    Kind kind;
  };
  // The protocol decides only for type 1; other types ignore it, as type 4 with an IPP protocol
  // shows by still giving Smb. Type 1 without a protocol falls back to Raw. AirPrint and types 0
  // and 6 get no sender.
  const Case cases[] = {
      {1, "_printer._tcp.", Kind::Lpd}, {1, "_ipp._tcp.", Kind::Ipp},   {1, "BJNP", Kind::Bjnp},
      {1, "WSD/WPRT", Kind::Wsd},       {1, "StarPrint", Kind::StarMicron}, {1, "_pdl-datastream._tcp.", Kind::Raw},
      {1, std::nullopt, Kind::Raw},     {1, "AIRPRINT", Kind::None},    {2, std::nullopt, Kind::Ptp},
      {3, std::nullopt, Kind::Inet},    {4, "_ipp._tcp.", Kind::Smb},   {5, std::nullopt, Kind::Google},
      {7, std::nullopt, Kind::Bluetooth}, {0, std::nullopt, Kind::None}, {6, std::nullopt, Kind::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintManager::senderKindFor(c.type, c.protocol), c.kind) << c.type << " " << c.protocol.value_or("-");
  }
}

TEST_F(PrintManagerTest, JobEndsOnceAfterTheFinalTextWasShown) {
  struct Case {
    bool success;
    double shownFor;
  };
  // Each case keeps its final text up for exactly its delay. At 0.1 s before, the view is still
  // shown and nothing has been posted. At the delay the view goes and one notification is posted,
  // with an "error" key only on failure.
  for (auto c : {Case{true, PrintManager::kSuccessDelay}, Case{false, PrintManager::kFailureDelay}}) {
    SCOPED_TRACE(c.success ? "success" : "failure");
    globals().currentPrinter = makePrinter(2100, 2970, 300, false);
    // Page 2 of the three is left out, so the sender starts with 2.
    manager->excludedPages() = {2};
    std::vector<ValueDict> finished;
    auto observer = NotificationCenter::defaultCenter().addObserver(
        PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification& note) { finished.push_back(note.userInfo); });
    int finishesBefore = provider->finishes;

    manager->printWithoutPreview(nullptr);
    ASSERT_EQ(manager->sender->started, 2);
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_NE(statusView().superview(), nullptr);

    if (c.success) {
      manager->jobSender_Finished();
      EXPECT_EQ(statusView().textLabel()->text(), localized("status.complete"));
    } else {
      manager->jobSender_FailedWithError("Printer error");
      EXPECT_EQ(statusView().textLabel()->text(), "Printer error");
    }
    manager->jobSender_FailedWithError("late");  // a second end is ignored
    advance(c.shownFor - 0.1);
    EXPECT_NE(statusView().superview(), nullptr);
    EXPECT_TRUE(finished.empty());
    advance(0.1);
    EXPECT_EQ(statusView().superview(), nullptr);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].count("error"), c.success ? 0u : 1u);
    // The provider's pass is closed exactly once per job.
    EXPECT_EQ(provider->finishes, finishesBefore + 1);
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_FALSE(manager->isPrinting());
    // Cleared so the next case's started check sees only its own job.
    manager->sender->started.reset();
  }
}

TEST_F(PrintManagerTest, RefusedJobsStartNoSender) {
  // Every page left out: nothing is sent and the provider's pass is closed.
  globals().currentPrinter = makePrinter(2100, 2970, 300, false);
  // All three pages are left out.
  manager->excludedPages() = {1, 2, 3};
  manager->printWithoutPreview(nullptr);
  EXPECT_FALSE(manager->sender->started);
  // Equal counts mean every pass the manager opened on the provider was closed again.
  EXPECT_EQ(provider->starts, provider->finishes);
  EXPECT_FALSE(manager->isPrinting());

  // Offline printer: not even started.
  manager->excludedPages().clear();
  globals().currentPrinter->setOnline(false);
  int starts = provider->starts;
  manager->printWithoutPreview(nullptr);
  EXPECT_EQ(provider->starts, starts);

  // No printer: the configure alert, whose button asks for the printer set-up.
  globals().currentPrinter = nullptr;
  int requests = 0;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kRequestingConfigureNotification, nullptr, [&](const Notification&) { ++requests; });
  manager->printWithoutPreview(nullptr);
  // The alert appears only once the main loop has run.
  driver.runUntilIdle();
  ASSERT_NE(driver.currentAlert(), nullptr);
  EXPECT_TRUE(driver.answerAlert(localized("options.configure")));
  driver.runUntilIdle();
  EXPECT_EQ(requests, 1);
}

// A stored printer is looked at directly at launch. Print tapped before
// that look has answered waits for it with the status up, then starts the
// job or calls the printer offline; Cancel ends the wait.
TEST_F(PrintManagerTest, APrintTappedWhileTheStoredPrinterIsCheckedWaitsForTheCheck) {
  test::LoopbackServer printerPort;
  struct Case {
    const char* name;
    bool answers;
    bool cancel;
  };
  for (const auto& c : {Case{"answers", true, false}, Case{"silent", false, false}, Case{"cancelled", true, true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty stored list and a fresh HXPrinterList.
    std::filesystem::remove(HXPrinterList::path());
    globals().printerList = std::make_shared<HXPrinterList>();
    auto printer = makePrinter(2100, 2970, 300, false);
    printer->setOnline(false);  // as every record comes back from the archive
    printer->setDiscovery(HXPrinter::kDiscoveryManual);
    printer->setAddress(
        fmt::format("127.0.0.1:{}", c.answers ? printerPort.port() : test::LoopbackServer::closedPort()));
    printer->setPublicId(std::string(c.name) + "/manual-discovery");
    globals().printerList->addPrinter(printer);
    globals().printerList->setSelectedPrinter(printer);
    manager->sender->started.reset();

    auto scanner = WiFiScanner::create([] { return nullptr; });
    // The check starts before Print is tapped, so the tap finds it pending and waits.
    scanner->checkSelectedPrinter();
    manager->printWithoutPreview(nullptr);
    EXPECT_FALSE(manager->sender->started);
    EXPECT_EQ(statusView().textLabel()->text(), localized("status.checking"));
    if (c.cancel) driver.tap(localized("button.cancel"));
    // Polls up to 5000 × 1 ms, running the main loop so the check's result can arrive.
    for (int i = 0; i < 5000 && PrinterCheck::pending(*printer); ++i) {
      RunLoop::main().runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    driver.runUntilIdle();
    EXPECT_EQ(printer->online(), c.answers);
    // A job starts only when the printer answered and the wait was not cancelled.
    EXPECT_EQ(manager->sender->started.has_value(), c.answers && !c.cancel);
    // Any started job is ended so the next case begins idle.
    if (manager->isPrinting()) manager->jobSender_Finished();
    advance(PrintManager::kSuccessDelay);
    EXPECT_FALSE(manager->isPrinting());
  }
}

// The job prints what Print was tapped on: the content, its page choice and
// the geometry it was laid out at, whatever is opened, chosen or laid out
// while it waits for its printer's check or runs. What was opened meanwhile
// comes once the job has ended.
TEST_F(PrintManagerTest, AJobPrintsWhatWasTappedWhateverIsOpenedMeanwhile) {
  for (bool waitsForCheck : {true, false}) {
    SCOPED_TRACE(waitsForCheck ? "waiting for the check" : "running");
    auto printer = makePrinter(1000, 2000, 254, false);
    globals().currentPrinter = printer;
    auto tapped = std::make_shared<test::FakePageProvider>();
    tapped->pages = 3;
    manager->setPageProvider(tapped);
    manager->recalcPage();
    manager->setExcludedPages({2});
    manager->sender->started.reset();
    if (waitsForCheck) {
      printer->setOnline(false);
      // An offline printer with a pending check makes the tap wait; the other case starts the job
      // at once.
      PrinterCheck::begin(printer);
    }
    manager->printWithoutPreview(nullptr);
    EXPECT_EQ(manager->sender->started.has_value(), !waitsForCheck);

    // Another document opened, its pages chosen and laid out on another paper.
    auto opened = std::make_shared<test::FakePageProvider>();
    opened->pages = 1;
    manager->setPageProvider(opened);
    manager->print();
    manager->setExcludedPages({});
    // The paper is narrowed after the tap, yet both pages below come out 1000 wide because the job
    // keeps its own geometry.
    printer->profile()->paper()->setWidth(500);
    manager->recalcPage();
    if (waitsForCheck) {
      printer->setOnline(true);
      PrinterCheck::end(printer);
      driver.runUntilIdle();
    }
    // Two of the three tapped pages are kept, whatever the opened document chose.
    ASSERT_EQ(manager->sender->started, 2);
    std::vector<gfx::Size> sizes;
    // Sender pages 1 and 2 are content pages 1 and 3, because page 2 was excluded at the tap.
    for (int64_t page : {1, 2}) {
      manager->jobSender_ImageAsyncForPage(page, 2, 1, 1, [&](gfx::Image image) {
        sizes.push_back({double(image.width()), double(image.height())});
      });
    }
    driver.runUntilIdle();
    // Pages rendered ahead may be drawn twice; none is another's.
    EXPECT_EQ(std::set<int64_t>(tapped->prepared.begin(), tapped->prepared.end()), (std::set<int64_t>{1, 3}));
    EXPECT_TRUE(opened->prepared.empty());
    EXPECT_EQ(sizes, (std::vector<gfx::Size>{{1000, 2000}, {1000, 2000}}));
    // The tapped content's pass stays open until the job ends.
    EXPECT_EQ(tapped->starts, tapped->finishes + 1);

    manager->jobSender_Finished();
    advance(PrintManager::kSuccessDelay);
    driver.runUntilIdle();
    EXPECT_FALSE(manager->isBusy());
    EXPECT_EQ(tapped->starts, tapped->finishes);
    EXPECT_EQ(manager->pageProvider(), opened) << "the document opened meanwhile shows now";
  }
}

// The set-up wizard borrows the manager for its test page: afterwards the
// open document is laid out at its own margins again, with its page choice.
TEST_F(PrintManagerTest, ABorrowedJobGivesTheContentBackWithItsLayout) {
  globals().currentPrinter = makePrinter(2100, 2970, 300, false);
  manager->recalcPage();
  manager->setExcludedPages({2});
  const gfx::Rect rect = manager->printRect();
  auto testPage = std::make_shared<test::FakePageProvider>();
  testPage->margin = 300;
  // The test page comes with a margin of 300, so the print rect differs while it prints.
  manager->printBorrowed(testPage, {1});
  ASSERT_TRUE(manager->isPrinting());
  EXPECT_NE(manager->printRect(), rect);
  manager->jobSender_Finished();
  advance(PrintManager::kSuccessDelay);
  EXPECT_EQ(manager->pageProvider(), provider);
  EXPECT_EQ(manager->printRect(), rect);
  // Layout and page choice are restored to what the open document had before it was lent.
  EXPECT_EQ(manager->excludedPages(), std::vector<int64_t>{2});
}

TEST_F(PrintManagerTest, PrinterWithoutSenderEndsTheJob) {
  // Type 6 maps to Kind::None, so no sender is made.
  auto printer = makePrinter(2100, 2970, 300, false, 6);
  globals().currentPrinter = printer;
  bool ended = false;
  auto observer = NotificationCenter::defaultCenter().addObserver(PrintManager::kPrintFinishedNotification, nullptr,
                                                                  [&](const Notification&) { ended = true; });
  manager->printWithoutPreview(nullptr);
  EXPECT_EQ(manager->asked, Kind::None);
  // With no sender the job ends after the failure delay.
  advance(PrintManager::kFailureDelay);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(manager->isPrinting());
}

TEST_F(PrintManagerTest, CancelStopsTheSender) {
  globals().currentPrinter = makePrinter(2100, 2970, 300, false);
  manager->printWithoutPreview(nullptr);
  ASSERT_TRUE(manager->isPrinting());
  driver.tap(localized("button.cancel"));
  // A tap on Cancel shows the stopping text and stops the sender once.
  EXPECT_EQ(statusView().textLabel()->text(), localized("status.stopping"));
  EXPECT_EQ(manager->sender->stops, 1);
}

TEST_F(PrintManagerTest, AnotherContentStartsFromACleanSelection) {
  manager->excludedPages() = {1};
  manager->includedPages() = {2, 3};
  // Setting the same provider again keeps the selection; a different one clears both the excluded
  // and the included lists.
  manager->setPageProvider(provider);
  EXPECT_EQ(manager->excludedPages().size(), 1u);
  manager->setPageProvider(std::make_shared<test::FakePageProvider>());
  EXPECT_TRUE(manager->excludedPages().empty());
  EXPECT_TRUE(manager->includedPages().empty());
}

TEST_F(PrintManagerTest, ProgressFromAnyThreadMovesTheBarOnTheMainThread) {
  auto* view = &statusView();
  view->setStartedWithType(1, 0);
  view->setPage(1, 2);
  EXPECT_FALSE(view->progressView()->isHidden());
  // The post comes from another thread. The bar stays at 0 until the main loop runs, so the
  // progress is applied on the main thread.
  std::thread([] { NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", nullptr, {{"progress", Value(0.5)}}); })
      .join();
  EXPECT_EQ(view->progressView()->progress(), 0);
  RunLoop::main().runPending();
  EXPECT_DOUBLE_EQ(view->progressView()->progress(), 0.5);

  // A Bluetooth job: no bar, a full-width counter, and still "complete".
  view->setStartedWithType(7, 0);
  view->setPage(1, 2);
  EXPECT_TRUE(view->progressView()->isHidden());
  EXPECT_EQ(view->progressView()->progress(), 0);
  // Type 7 hides the bar and gives the counter the full 300 width.
  EXPECT_EQ(view->progressLabel()->width(), 300);
  view->setFinished(7);
  EXPECT_EQ(view->textLabel()->text(), localized("status.complete"));
  // Type 3 ends with the job-sent text rather than complete.
  view->setFinished(3);
  EXPECT_EQ(view->textLabel()->text(), localized("status.job-sent"));
}

// Only the first page of the content is inked; the others stay white.
class FirstPageInkedProvider : public test::FakePageProvider {
 public:
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override {
    // prepared.back() is the page prepared last, which works because the manager prepares each
    // page right before drawing it.
    if (prepared.back() == 1) test::FakePageProvider::drawPreparedPageInRect(context, rect);
  }
};

bool allWhite(const gfx::Image& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != 0xFFFFFFFFu) return false;
    }
  }
  return true;
}

TEST_F(PrintManagerTest, TheNextPageRendersAheadWhileTheSenderConvertsAndRastersAreReused) {
  auto inked = std::make_shared<FirstPageInkedProvider>();
  manager->setPageProvider(inked);
  globals().currentPrinter = makePrinter(100, 100, 254, false);
  manager->recalcPage();
  // Page 2 is left out, so the kept pages are 1 and 3.
  manager->excludedPages() = {2};
  manager->printWithoutPreview(nullptr);
  ASSERT_EQ(manager->sender->started, 2);
  const auto ask = [&](int64_t page, int64_t copy) {
    gfx::Image delivered;
    manager->jobSender_ImageAsyncForPage(page, 2, copy, 2, [&](gfx::Image image) { delivered = image; });
    return delivered;
  };

  gfx::Image first = ask(1, 1);
  ASSERT_FALSE(first.isNull());
  EXPECT_FALSE(allWhite(first));
  EXPECT_EQ(inked->prepared, std::vector<int64_t>{1});
  const uint8_t* firstPixels = first.data();
  // Releasing the image lets its raster go back for reuse by the next render.
  first = gfx::Image();  // the sender is done with it
  // advance(0) runs the render ahead of content page 3, the next kept page.
  advance(0);
  EXPECT_EQ(inked->prepared, (std::vector<int64_t>{1, 3})) << "the next kept page renders ahead";

  // Sender page 2 is content page 3, which was already rendered ahead.
  gfx::Image second = ask(2, 1);
  EXPECT_EQ(inked->prepared, (std::vector<int64_t>{1, 3})) << "handed over, not rendered again";
  EXPECT_EQ(second.data(), firstPixels) << "the raster let go of is drawn again";
  EXPECT_TRUE(allWhite(second)) << "nothing of the earlier page shows through";
  advance(0);
  // After the last page of copy 1, page 1 is rendered again for copy 2.
  EXPECT_EQ(inked->prepared, (std::vector<int64_t>{1, 3, 1})) << "the second copy starts again";
  EXPECT_FALSE(allWhite(ask(1, 2)));
  advance(0);
  // The four prepares are pages 1, 3, 1, 3.
  EXPECT_EQ(inked->prepared.size(), 4u);

  // A cancel lets go of the page rendered ahead.
  manager->jobSender_FailedWithError("Stopped");
  advance(PrintManager::kFailureDelay);
  EXPECT_FALSE(manager->isPrinting());
  // After the failure no further page is prepared.
  EXPECT_EQ(inked->prepared.size(), 4u);
}

// A content as content that draws on the main thread only.
class MainThreadOnly : public PageProvider {
 public:
  // Forwards every call unchanged, so any pixel difference from the wrapped content comes from
  // where the manager draws it, not from what is drawn.
  explicit MainThreadOnly(std::shared_ptr<PageProvider> content) : content_(std::move(content)) {}
  int32_t marginForPageSize(gfx::Size size) override { return content_->marginForPageSize(size); }
  void start() override { content_->start(); }
  int64_t pageCountInRect(gfx::Rect rect) override { return content_->pageCountInRect(rect); }
  void preparePage(int64_t page, std::function<void()> completion) override {
    content_->preparePage(page, std::move(completion));
  }
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override {
    content_->drawPreparedPageInRect(context, rect);
  }
  void finish() override { content_->finish(); }
  std::string icon() const override { return content_->icon(); }
  std::string contentType() const override { return content_->contentType(); }
  int32_t extraSection() const override { return content_->extraSection(); }

 private:
  std::shared_ptr<PageProvider> content_;
};

bool samePixels(const gfx::Image& a, const gfx::Image& b) {
  // Checks sizes first, then compares stride × height bytes from the start of each image.
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.data(), a.data() + size_t(a.stride()) * a.height(), b.data());
}

TEST_F(PrintManagerTest, PagesDrawnOnWorkersAreThoseDrawnOnTheMainThread) {
  test::TempDir folder;
  const auto pdf = folder.path() / "bars.pdf";
  ASSERT_TRUE(test::writeBarsPdf(pdf, 5));
  const auto photos = folder.path() / "photos";
  std::filesystem::create_directories(photos);
  // The photos differ in width and bar length, so every page looks different.
  for (int i = 0; i < 5; ++i) {
    auto context = gfx::BitmapContext::create({double(40 + 10 * i), 30});
    context->fillRect({0, 0, double(5 + 7 * i), 30}, {0.2 * i, 0, 1});
    std::vector<uint8_t> png = gfx::PngCodec::encode(context->image());
    std::ofstream(photos / fmt::format("{}.png", i), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  std::vector<std::string> paragraphs;
  // Sixty paragraphs are enough text to fill several pages.
  for (int i = 0; i < 60; ++i) paragraphs.push_back(fmt::format("Paragraph {} of the text", i));

  auto printer = makePrinter(210, 297, 254, false);
  printer->profile()->setCopies(2);
  globals().currentPrinter = printer;

  // Two copies of the pages kept, asked for as a sender does: the next page
  // once the previous one has come.
  const auto printJob = [&](std::shared_ptr<PageProvider> content) {
    manager->setPageProvider(content);
    manager->recalcPage();
    // Leaving out pages 2 and 4 of five leaves pages 1, 3 and 5: three a copy, six images in all.
    manager->excludedPages() = {2, 4};
    manager->printWithoutPreview(nullptr);
    std::vector<gfx::Image> pages;
    for (int64_t copy = 1; copy <= 2; ++copy) {
      for (int64_t page = 1; page <= 3; ++page) {
        gfx::Image delivered;
        manager->jobSender_ImageAsyncForPage(page, 3, copy, 2, [&](gfx::Image image) { delivered = image; });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits up to 20 s of real time, running the main loop, which is where pages drawn on
        // workers are delivered.
        while (!delivered && std::chrono::steady_clock::now() < limit) {
          if (RunLoop::main().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(delivered.isNull()) << "copy " << copy << ", page " << page;
        pages.push_back(delivered.copy());  // its raster is drawn into again
      }
    }
    manager->jobSender_Finished();
    advance(PrintManager::kSuccessDelay);
    EXPECT_FALSE(manager->isPrinting());
    return pages;
  };

  struct Case {
    const char* name;
    std::function<std::shared_ptr<PageProvider>()> make;
  };
  const Case cases[] = {
      {"pdf",
       [&] {
         auto content = std::make_shared<PDFPageProvider>(pdf);
         content->setDeleteFileOnClose(false);
         return content;
       }},
      {"photos",
       [&] {
         // The photos are placed in reverse order, 4 down to 0.
         return std::make_shared<PhotoPageProvider>(std::make_shared<PhonePhotoCache>(
             gfx::PhotoLibrary(photos).fetchAssets(), std::vector<int64_t>{4, 3, 2, 1, 0}));
       }},
      {"text", [&] { return std::make_shared<TextPageProvider>(paragraphs); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<gfx::Image> onWorkers = printJob(c.make());
    const std::vector<gfx::Image> onMain = printJob(std::make_shared<MainThreadOnly>(c.make()));
    ASSERT_EQ(onWorkers.size(), 6u);
    ASSERT_EQ(onMain.size(), 6u);
    for (size_t i = 0; i < onMain.size(); ++i) {
      ASSERT_FALSE(onMain[i].isNull());
      EXPECT_TRUE(samePixels(onWorkers[i], onMain[i])) << "page " << i;
    }
    EXPECT_FALSE(allWhite(onMain[0]));
    // Page 1 and page 2 differ, so images delivered in the wrong order would fail the comparison
    // above.
    EXPECT_FALSE(samePixels(onMain[0], onMain[1])) << "the pages differ, so an order mix-up shows";
  }
}

TEST_F(PrintManagerTest, ACancelWithPagesDrawingOnWorkersDeliversNothingMore) {
  test::TempDir folder;
  const auto file = folder.path() / "bars.pdf";
  ASSERT_TRUE(test::writeBarsPdf(file, 8));
  auto content = std::make_shared<PDFPageProvider>(file);
  content->setDeleteFileOnClose(false);
  manager->setPageProvider(content);
  globals().currentPrinter = makePrinter(210, 297, 254, false);
  manager->recalcPage();
  manager->printWithoutPreview(nullptr);
  int delivered = 0;
  manager->jobSender_ImageAsyncForPage(1, 8, 1, 1, [&](gfx::Image) { ++delivered; });
  // Cancel is followed by the failure a sender reports once it has stopped.
  manager->printStatusView_Cancel();
  manager->jobSender_FailedWithError("Stopped");
  // Whatever the workers still finish comes back to nobody.
  WorkerPool::shared().waitIdle();
  advance(0);
  // No page reached the sender, although page 1 was still drawing on a worker at the cancel.
  EXPECT_EQ(delivered, 0);
  advance(PrintManager::kFailureDelay);
  EXPECT_FALSE(manager->isPrinting());
}

}  // namespace
}  // namespace quorlane

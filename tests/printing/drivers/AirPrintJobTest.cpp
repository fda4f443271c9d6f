/*
 * Tests of PrintManager's AirPrint path, driven on a virtual clock and a headless UI.
 * printWithoutPreview starts a job that waits kAirPrintDelay, then either renders the kept pages
 * through the page provider into a document at pdfForPrintPath() or, for a PDF provider, copies
 * the kept pages on a worker, and hands the result to the shared print dialog, whose alerts the
 * driver answers. Each test cancels or fails the job at one stage and uses expectJobEnded to check
 * that no flag, status view, temporary file or open provider session outlives it. The fixture
 * points globals at its own manager and printer list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>

#include "TestPrintDestination.h"
#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/util/AlertDisplay.h"
#include "core/util/Utils.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/PrintInteractionController.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/AirPrint.h"
#include "printing/manager/FakePageProvider.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "platform/ui/Label.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/views/PrintStatusView.h"

namespace quorlane {
namespace {

// Titles of the options dialog's buttons, which driver.answerAlert presses by name.
constexpr const char* kOptionsPrint = ui::PrintInteractionController::kPrintTitle;
constexpr const char* kOptionsCancel = ui::PrintInteractionController::kCancelTitle;

// Keeps only the message text, so tests can compare it with a localized error string while title
// and button text are ignored.
class RecordingAlertDisplay : public AlertDisplay {
 public:
  std::vector<std::string> messages;
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    messages.push_back(message);
  }
};

// Answers each page only when the test says so, as a photo cache would.
class DeferredPageProvider : public test::FakePageProvider {
 public:
  // Completions in the order pages were asked for; a test calls one itself to let that page
  // arrive, possibly after the job has ended.
  std::vector<std::function<void()>> waiting;
  // Records the page in prepared, as the base does, but never completes it, so rendering stalls on
  // the first page requested.
  void preparePage(int64_t page, std::function<void()> completion) override {
    prepared.push_back(page);
    waiting.push_back(std::move(completion));
  }
};

class AirPrintJobTest : public ::testing::Test {
 protected:
  AirPrintJobTest() {
    std::filesystem::remove(HXPrinterList::path());
    registerPrintServices();
    ModalPresenter::setShared(delegate);
    globals().printerList = std::make_shared<HXPrinterList>();
    globals().printManager = manager;
    // airPrint comes from sharedAirPrint(), so its printing flag is reset here rather than carried
    // over from an earlier test that set it.
    airPrint->setIsPrinting(false);
    airPrint->configureAirPrint();
    // With the AirPrint printer selected, printWithoutPreview takes the AirPrint path that
    // CancelWhileRenderingDeletesTheDocument checks through isAirPrint().
    globals().printerList->setSelectedPrinter(airPrint->airPrintPrinter());
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    Utils::setAlertDisplay(alerts);
    // Small pages keep the rendering quick.
    usePaper("na_index-4x6_4x6in");
    button->setFrame({10, 10, 80, 40});
    // fake() static_casts provider, so it is valid only while the provider is a FakePageProvider
    // or a subclass of one such as DeferredPageProvider; tests that switch to a PDFPageProvider
    // must not call it.
    useProvider(std::make_shared<test::FakePageProvider>());
  }
  ~AirPrintJobTest() override {
    // The dialog's printer look-ups read the environment on workers: the
    // test ends once they have, before its locale is put back and the next
    // test sets its own (a variable added meanwhile moves the environment
    // they read).
    WorkerPool::shared().waitIdle();
    Utils::setAlertDisplay(nullptr);
    ModalPresenter::setShared({});
  }

  // recalcPage runs after every provider change, so the manager's layout matches the new content
  // before any job starts.
  void useProvider(std::shared_ptr<PageProvider> content) {
    provider = std::move(content);
    manager->setPageProvider(provider);
    // Laid out as the preview does.
    manager->recalcPage();
  }
  // Matches by serverId; an id no paper has leaves the profile's paper unchanged without any
  // error.
  void usePaper(const std::string& serverId) {
    auto printer = airPrint->airPrintPrinter();
    for (const auto& paper : printer->papers()) {
      if (paper->serverId() == serverId) printer->profile()->setPaper(paper);
    }
    manager->recalcPage();
  }
  test::FakePageProvider& fake() { return static_cast<test::FakePageProvider&>(*provider); }

  // Moves the virtual clock by the given seconds and then runs the UI until idle, so timers that
  // became due fire; advance(kAirPrintDelay - 0.1) therefore leaves the job's start still pending.
  void advance(double seconds) {
    RunLoop::main().advanceClock(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
    driver.runUntilIdle();
  }
  // Starts a job and lets its 1.5 s pass.
  void startJob() {
    manager->printWithoutPreview(button);
    // Exactly the start delay, so the job has begun but no later timer has been reached.
    advance(PrintManager::kAirPrintDelay);
  }

  // The dynamic_cast to a reference throws if the status is not a PrintStatusView; the view counts
  // as shown while it has a superview.
  bool statusShown() const { return dynamic_cast<PrintStatusView&>(*manager->status()).superview() != nullptr; }
  std::string statusText() const { return dynamic_cast<PrintStatusView&>(*manager->status()).textLabel()->text(); }
  bool optionsShown() const { return ui::PrintInteractionController::sharedPrintController()->isPresented(); }
  // The job is over and everything it held is let go.
  void expectJobEnded() {
    EXPECT_FALSE(manager->isPrinting());
    EXPECT_FALSE(statusShown());
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    // Neither the rendered document nor a copy of a PDF's pages is left.
    std::error_code ignored;
    // Temporary files are found by their pdfForPrint prefix; the error_code makes an unreadable
    // temp directory yield no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(Paths::temp(), ignored)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("pdfForPrint")) << entry.path();
    }
    // Only fake providers count sessions: every start must have been matched by a finish.
    if (auto* content = dynamic_cast<test::FakePageProvider*>(provider.get())) {
      EXPECT_EQ(content->finishes, content->starts);
    }
  }

  // Declared first, so it is destroyed last, after the destructor body has waited for the workers
  // that read the environment.
  test::ScopedEnv locale{"LC_ALL", "de_DE.UTF-8"};
  // Time moves only through advance, so kAirPrintDelay and kSuccessDelay pass only when a test
  // asks for it.
  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::shared_ptr<RecordingAlertDisplay> alerts = std::make_shared<RecordingAlertDisplay>();
  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
  std::shared_ptr<AirPrint> airPrint = AirPrint::sharedAirPrint();
  std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>();
  std::shared_ptr<PageProvider> provider;
};

TEST_F(AirPrintJobTest, RenderedPagesReachThePrintServiceOnPaperSizedPages) {
  // Needs a real print destination; without one the test is skipped with the reason that
  // destination gives.
  if (!test::TestPrintDestination::available()) GTEST_SKIP() << test::TestPrintDestination::error();
  test::TestPrintDestination destination;
  // Documents at the destination accumulate across runs, so only the growth from this count is
  // checked.
  const auto before = test::TestPrintDestination::documents().size();
  bool finishedPosted = false;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      PrintManager::kPrintFinishedNotification, nullptr, [&](const Notification&) { finishedPosted = true; });
  usePaper("iso_a4_210x297mm");
  // Page 2 is excluded and the included pages are given out of order: the job must prepare 1 then
  // 3.
  manager->setExcludedPages({2});
  manager->setIncludedPages({3, 1});

  manager->printWithoutPreview(button);
  EXPECT_TRUE(statusShown());
  // An AirPrint job has no job sender.
  EXPECT_FALSE(manager->jobSender());
  // A tenth of a second before the delay ends nothing has been prepared; the last tenth starts the
  // job.
  advance(PrintManager::kAirPrintDelay - 0.1);
  EXPECT_TRUE(fake().prepared.empty());
  advance(0.1);

  // Both kept pages, in page order, into one document handed to the dialog.
  EXPECT_EQ(fake().prepared, (std::vector<int64_t>{1, 3}));
  // The rendered document is already gone once the dialog has been handed the job.
  EXPECT_FALSE(std::filesystem::exists(PrintManager::pdfForPrintPath()));
  EXPECT_FALSE(statusShown());
  EXPECT_TRUE(airPrint->isPrinting());
  EXPECT_TRUE(manager->isPrinting());
  // The first alert picks the destination by name and the second is the options dialog.
  ASSERT_TRUE(test::dialogShows(driver, test::TestPrintDestination::name()));

  EXPECT_TRUE(driver.answerAlert(test::TestPrintDestination::name()));
  ASSERT_TRUE(test::dialogShows(driver, kOptionsPrint));
  EXPECT_TRUE(driver.answerAlert(kOptionsPrint));
  // The print service has the job: its status shows until the printer says
  // the job printed, and goes 2 s after.
  EXPECT_FALSE(airPrint->isPrinting());
  EXPECT_TRUE(manager->isPrinting());
  EXPECT_TRUE(statusShown());
  EXPECT_EQ(statusText(), localized("status.printing"));
  // The print service runs as a real process, so this waits in real time rather than on the
  // virtual clock.
  ASSERT_TRUE(test::waitFor([&] { return statusText() == localized("status.complete"); })) << statusText();
  EXPECT_TRUE(manager->isPrinting());
  advance(PrintManager::kSuccessDelay);
  expectJobEnded();
  EXPECT_TRUE(finishedPosted);
  // A second call to airPrint_Finished leaves the provider's finish count at 1.
  manager->airPrint_Finished();  // a second end changes nothing
  EXPECT_EQ(fake().finishes, 1);

  ASSERT_TRUE(test::waitFor([&] { return test::TestPrintDestination::documents().size() == before + 1; }));
  EXPECT_EQ(test::TestPrintDestination::jobs().back()["media"], "iso_a4_210x297mm");
  auto document = gfx::PdfDocument::open(test::TestPrintDestination::documents().back());
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto page = document->page(i);
    // A4 at 300 dpi is 2479 x 3508 pixels, drawn at 72/300 points each.
    EXPECT_NEAR(page->size().width, 595, 1);
    EXPECT_NEAR(page->size().height, 842, 1);
    // Drawn at 0.1 scale, the 60 x 84 bitmap holds the 595 x 842 point page; pixel (30, 42) maps
    // back to page point (300, 420), near the A4 centre at (297.5, 421).
    auto bitmap = gfx::BitmapContext::create({60, 84});
    bitmap->scale(0.1, 0.1);
    page->render(*bitmap);
    EXPECT_EQ(bitmap->image().pixel(30, 42), 0xFF000000u) << "page " << i;
  }
}

TEST_F(AirPrintJobTest, CancelWhileThePrinterHasTheJobEndsTheWaitAndTheLateWordChangesNothing) {
  if (!test::TestPrintDestination::available()) GTEST_SKIP() << test::TestPrintDestination::error();
  test::TestPrintDestination destination;
  const auto before = test::TestPrintDestination::documents().size();
  usePaper("iso_a4_210x297mm");
  manager->setIncludedPages({1});
  startJob();
  ASSERT_TRUE(test::dialogShows(driver, test::TestPrintDestination::name()));
  EXPECT_TRUE(driver.answerAlert(test::TestPrintDestination::name()));
  ASSERT_TRUE(test::dialogShows(driver, kOptionsPrint));
  EXPECT_TRUE(driver.answerAlert(kOptionsPrint));
  ASSERT_TRUE(statusShown());
  // The status's Cancel once the printer has the document, before the print
  // service has said anything.
  ASSERT_TRUE(test::waitFor([&] { return test::TestPrintDestination::documents().size() == before + 1; }));
  manager->printStatusView_Cancel();
  expectJobEnded();

  // The printer still prints it; nothing said afterwards starts anything.
  ASSERT_TRUE(test::waitFor([] { return test::TestPrintDestination::jobs().back()["job-state"] == "completed"; }));
  advance(PrintManager::kSuccessDelay);
  expectJobEnded();
  EXPECT_EQ(test::TestPrintDestination::documents().size(), before + 1);
}

TEST_F(AirPrintJobTest, CancelBeforeTheStartEndsTheJob) {
  manager->setIncludedPages({1, 2, 3});
  manager->printWithoutPreview(button);
  // One second is less than the start delay, so the Cancel tap comes before the job has started.
  advance(1.0);
  EXPECT_TRUE(driver.tap(localized("button.cancel")));
  expectJobEnded();
  // Another second takes the clock past where the job would have started; no page is requested.
  advance(1.0);
  EXPECT_TRUE(fake().prepared.empty());
  EXPECT_FALSE(optionsShown());

  // The next job runs normally.
  startJob();
  ASSERT_TRUE(test::dialogShows(driver, kOptionsCancel));
  EXPECT_TRUE(driver.answerAlert(kOptionsCancel));
  expectJobEnded();
  // Cancelling the options dialog leaves the shared controller with no destination.
  EXPECT_FALSE(ui::PrintInteractionController::sharedPrintController()->destination());
}

TEST_F(AirPrintJobTest, CancelWhileRenderingDeletesTheDocument) {
  auto deferred = std::make_shared<DeferredPageProvider>();
  useProvider(deferred);
  manager->setIncludedPages({1, 2, 3});
  startJob();
  // Only one completion is waiting: the job requested page 1 and stopped there.
  ASSERT_EQ(deferred->waiting.size(), 1u);
  // The rendered document exists while rendering is under way.
  EXPECT_TRUE(std::filesystem::exists(PrintManager::pdfForPrintPath()));
  EXPECT_TRUE(manager->isAirPrint());

  EXPECT_TRUE(driver.tap(localized("button.cancel")));
  expectJobEnded();
  // The page that was under way arrives late and is dropped.
  deferred->waiting.front()();
  driver.runUntilIdle();
  // Pages 2 and 3 were never requested after the cancel.
  EXPECT_EQ(deferred->prepared, std::vector<int64_t>{1});
  EXPECT_FALSE(std::filesystem::exists(PrintManager::pdfForPrintPath()));
  EXPECT_FALSE(optionsShown());
  EXPECT_FALSE(airPrint->isPrinting());
  EXPECT_FALSE(ui::PrintInteractionController::sharedPrintController()->destination());
}

TEST_F(AirPrintJobTest, NothingToPrintIsAnErrorThatEndsTheJob) {
  struct Case {
    const char* name;
    std::vector<int64_t> included;
  };
  // Kept pages the rendered content no longer has count as none.
  for (const auto& c : {Case{"no page kept", {}}, Case{"only pages past the end", {4, 7}}}) {
    SCOPED_TRACE(c.name);
    alerts->messages.clear();
    manager->setIncludedPages(c.included);
    startJob();
    // A second idle run lets the error reach the alert display.
    driver.runUntilIdle();
    EXPECT_EQ(alerts->messages, std::vector<std::string>{localized("airprint.error")});
    EXPECT_FALSE(optionsShown());
    expectJobEnded();
  }
}

class AirPrintPdfJobTest : public AirPrintJobTest {
 protected:
  AirPrintPdfJobTest() {
    // Two pages of different sizes, each marked at its centre.
    auto pdf = gfx::PdfContext::create(file);
    for (gfx::Size size : {gfx::Size{200, 300}, gfx::Size{400, 250}}) {
      pdf->beginPage(size);
      // Each mark is a 10-point square centred on its page; on the 200 x 300 page it spans 95 to
      // 105 across and 145 to 155 down.
      pdf->fillRect({size.width / 2 - 5, size.height / 2 - 5, 10, 10}, gfx::Color::black());
    }
    EXPECT_TRUE(pdf->finish());
  }
  std::shared_ptr<PageProvider> pdfProvider(const std::filesystem::path& path) {
    auto content = std::make_shared<PDFPageProvider>(path);
    // The fixture's TempDir owns the file, so the provider must not delete it when closed; the
    // same file is used again across cases.
    content->setDeleteFileOnClose(false);
    return content;
  }

  test::TempDir dir;
  std::filesystem::path file = dir / "two-pages.pdf";
};

TEST_F(AirPrintPdfJobTest, KeptPagesAreCopiedWithTheirOwnSize) {
  useProvider(pdfProvider(file));
  // Page 2 is the 400 x 250 page, so the copy must keep that size and not take the paper's.
  manager->setIncludedPages({2});
  startJob();
  // The pages are copied on a worker.
  ASSERT_TRUE(driver.waitFor([&] { return optionsShown(); }, 10));
  const auto& items = ui::PrintInteractionController::sharedPrintController()->printingItems();
  ASSERT_EQ(items.size(), 1u);
  auto copy = items[0]->document();
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->pageCount(), 1);
  EXPECT_EQ(copy->page(0)->size(), (gfx::Size{400, 250}));
  auto bitmap = gfx::BitmapContext::create({400, 250});
  copy->page(0)->render(*bitmap);
  // The page centre (200, 125) falls inside the black mark.
  EXPECT_EQ(bitmap->image().pixel(200, 125), 0xFF000000u);

  EXPECT_TRUE(driver.answerAlert(kOptionsCancel));
  expectJobEnded();
  EXPECT_FALSE(airPrint->isPrinting());
  EXPECT_FALSE(ui::PrintInteractionController::sharedPrintController()->destination());
}

// A long PDF is copied off the main thread: the window keeps answering
// meanwhile, so the status's Cancel ends the job there and the copy is
// dropped; left alone, the copy reaches the dialog whole.
TEST_F(AirPrintPdfJobTest, ALongDocumentIsCopiedWhileTheWindowKeepsAnswering) {
  // Enough pages that the copy is still running right after startJob returns.
  constexpr int kPages = 3000;
  const auto path = dir / "long.pdf";
  auto pdf = gfx::PdfContext::create(path);
  for (int page = 0; page < kPages; ++page) {
    pdf->beginPage({595, 842});
    pdf->fillRect({60, 80, 200, 40}, gfx::Color::black());
  }
  ASSERT_TRUE(pdf->finish());
  useProvider(pdfProvider(path));
  // The included pages are 1 through 3000, every page of the document.
  std::vector<int64_t> every(kPages);
  std::iota(every.begin(), every.end(), 1);
  manager->setIncludedPages(every);

  startJob();
  EXPECT_FALSE(optionsShown());
  EXPECT_TRUE(statusShown());
  EXPECT_TRUE(driver.tap(localized("button.cancel")));
  expectJobEnded();
  // The dropped copy's worker must finish before the second job starts, so the two copies never
  // overlap.
  WorkerPool::shared().waitIdle();
  driver.runUntilIdle();
  EXPECT_FALSE(optionsShown());
  EXPECT_FALSE(airPrint->isPrinting());

  startJob();
  EXPECT_FALSE(optionsShown());
  EXPECT_TRUE(statusShown());
  // Allows up to 60 for the whole 3000-page copy to reach the dialog, which then hides the status
  // view.
  ASSERT_TRUE(driver.waitFor([&] { return optionsShown(); }, 60));
  EXPECT_FALSE(statusShown());
  const auto& items = ui::PrintInteractionController::sharedPrintController()->printingItems();
  ASSERT_EQ(items.size(), 1u);
  auto copy = items[0]->document();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->pageCount(), kPages);
  EXPECT_TRUE(driver.answerAlert(kOptionsCancel));
  expectJobEnded();
}

TEST_F(AirPrintPdfJobTest, AStaleOrMissingFileIsAnErrorThatEndsTheJob) {
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::vector<int64_t> included;
    bool removed;  // after the job started
  };
  // A separate copy is deleted, so the first case's file remains.
  std::filesystem::copy_file(file, dir / "removed.pdf");
  // The first case asks for page 3 of a two-page file; the second deletes its file after the job
  // is requested but before the start delay ends.
  const Case cases[] = {
      {"a page the file no longer has", file, {1, 3}, false},
      {"a file that cannot be opened", dir / "removed.pdf", {1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts->messages.clear();
    useProvider(pdfProvider(c.path));
    manager->setIncludedPages(c.included);
    manager->printWithoutPreview(button);
    if (c.removed) std::filesystem::remove(c.path);
    advance(PrintManager::kAirPrintDelay);
    // The result of the wait is not checked; if no alert ever arrives, the next expectation
    // reports it.
    driver.waitFor([&] { return !alerts->messages.empty(); }, 10);
    EXPECT_EQ(alerts->messages, std::vector<std::string>{localized("airprint.error")});
    EXPECT_FALSE(optionsShown());
    EXPECT_FALSE(airPrint->isPrinting());
    expectJobEnded();
  }
}

TEST_F(AirPrintJobTest, NoSecondJobWhileTheDialogHasOne) {
  manager->setIncludedPages({1});
  startJob();
  ASSERT_TRUE(test::dialogShows(driver, kOptionsCancel));
  // The running job keeps the manager busy.
  manager->printWithoutPreview(button);
  EXPECT_EQ(fake().starts, 1);
  EXPECT_TRUE(driver.answerAlert(kOptionsCancel));
  expectJobEnded();

  // A dialog still busy when the job's pages would go to it: the job ends
  // without rendering anything.
  airPrint->setIsPrinting(true);
  startJob();
  EXPECT_EQ(fake().prepared, std::vector<int64_t>{1});
  EXPECT_FALSE(optionsShown());
  expectJobEnded();
  // The flag lives on the shared AirPrint object, so it is cleared before the test ends.
  airPrint->setIsPrinting(false);
}

}  // namespace
}  // namespace quorlane

// The window keeps answering while a job goes through the system print
// dialog, from Print on: while the printers on the network are looked for,
// and while a big PDF of pictures is copied for the dialog and sent to an IPP
// printer, which gets it whole. The application's print path runs in this
// process, as it runs in the program; the main loop is asked to turn every
// 10 ms, and the longest it went without turning is how long a tap would
// have waited. The heap in use is sampled at every turn.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "core/ModalPresenter.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/IppJobs.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SlowLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/PrintInteractionController.h"
#include "platform/ui/PrintService.h"
#include "printing/providers/PDFPageProvider.h"
#include "support/BigPdf.h"
#include "support/InProcessApp.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

test::PeerEnvironment* const windowTestPrinter = test::PeerEnvironment::add("ippeveprinter.sh", {"application/pdf"});

// A hold of a second is a fault; a busy machine under the sanitizers may
// hold a turn a few tenths of a second now and then.
constexpr double kLongestHold = 0.5;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own allocator, which malloc's statistics do not see; this
// compiler ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Asks the main loop to turn every 10 ms while it lives, and keeps the
// longest gap between two turns and the most heap in use at any turn.
class MainLoopWatch {
 public:
  MainLoopWatch() : state_(std::make_shared<State>()) {
    state_->last = std::chrono::steady_clock::now();
    state_->heapAtStart = state_->heapMost = heapInUse();
    turn(state_);
  }
  ~MainLoopWatch() { state_->stopped = true; }
  MainLoopWatch(const MainLoopWatch&) = delete;
  MainLoopWatch& operator=(const MainLoopWatch&) = delete;

  // Seconds, up to now.
  double longestHold() const {
    const std::chrono::duration<double> sinceLast = std::chrono::steady_clock::now() - state_->last;
    return std::max(state_->longest, sinceLast.count());
  }
  // Bytes above the heap in use at the start.
  size_t heapGrowth() const { return state_->heapMost - state_->heapAtStart; }

 private:
  struct State {
    std::chrono::steady_clock::time_point last;
    double longest = 0;
    size_t heapAtStart = 0;
    size_t heapMost = 0;
    bool stopped = false;
  };
  static void turn(const std::shared_ptr<State>& state) {
    dispatch::after(std::chrono::duration_cast<Clock::Duration>(10ms), [state] {
      if (state->stopped) return;
      const auto now = std::chrono::steady_clock::now();
      state->longest = std::max(state->longest, std::chrono::duration<double>(now - state->last).count());
      state->last = now;
      state->heapMost = std::max(state->heapMost, heapInUse());
      turn(state);
    });
  }
  std::shared_ptr<State> state_;
};

// The application's print path to the "AirPrint printer" in this process:
// the print manager, the window and the dialog, as the program sets them up.
class PrintDialogWindowTest : public ::testing::Test {
 protected:
  PrintDialogWindowTest() {
    app.selectAirPrintPrinter();
    button->setFrame({10, 10, 80, 40});
  }
  ~PrintDialogWindowTest() override {
    if (app.manager->isPrinting()) app.manager->printStatusView_Cancel();
    ui::PrintInteractionController::sharedPrintController()->dismissAnimated(false);
    ModalPresenter::setShared({});
  }

  // Opens `pdf` as the preview opens it, with every page kept.
  void open(const std::filesystem::path& pdf) {
    provider = std::make_shared<PDFPageProvider>(pdf);
    provider->setDeleteFileOnClose(false);
    ASSERT_EQ(provider->open(), std::nullopt);
    app.manager->setPageProvider(provider);
    app.manager->recalcPage();
    std::vector<int64_t> every(size_t(provider->pageCount()));
    std::iota(every.begin(), every.end(), 1);
    app.manager->setIncludedPages(every);
  }

  // Runs the main loop until the dialog shows a sheet with a button
  // `title`, for up to `seconds` of real time.
  bool dialogShows(const std::string& title, int seconds = 30) {
    return RunLoop::main().runUntil([&] { return test::alertOffers(app.headless, title); },
                                    std::chrono::seconds(seconds));
  }
  bool printing() const { return app.manager->isPrinting(); }
  // Runs the main loop until `printer` has completed a job after its first
  // `before`, for up to two minutes; `jobs` holds its jobs then.
  static bool printerCompletes(test::PeerProcess& printer, size_t before,
                               std::vector<std::map<std::string, std::string>>& jobs) {
    return RunLoop::main().runUntil(
        [&] {
          jobs = test::ippJobs(printer);
          return jobs.size() > before && jobs.back()["job-state"] == "completed";
        },
        std::chrono::seconds(120));
  }

  test::InProcessApp app;
  ui::HeadlessDriver& driver = app.headless;
  std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>();
  std::shared_ptr<PDFPageProvider> provider;
  test::TempDir dir{"print-dialog-window"};
};

// Looking for the printers takes the print service a second or more; the
// dialog then lists what it found.
TEST_F(PrintDialogWindowTest, TheWindowAnswersWhileFivePrintersAreLookedFor) {
  if (!test::AvahiPeer::running()) GTEST_SKIP() << "avahi-daemon runs only inside scripts/netns-run.sh";
  if (windowTestPrinter->notInstalled()) GTEST_SKIP() << windowTestPrinter->error();
  auto* printer = windowTestPrinter->peer();
  ASSERT_TRUE(printer) << windowTestPrinter->error();

  std::vector<std::string> names;
  std::vector<std::unique_ptr<test::ChildProcess>> announcements;
  for (int n = 1; n <= 5; ++n) {
    names.push_back("Quorlane_Window_Printer_" + std::to_string(n));
    for (auto& process : test::AvahiPeer::publish(names.back(), "_ipp._tcp", printer->port(), {"rp=ipp/print"})) {
      announcements.push_back(std::move(process));
    }
  }
  // Every announcement has arrived before Print.
  auto listed = [&](const std::vector<std::string>& found) {
    return std::all_of(names.begin(), names.end(),
                       [&](const auto& name) { return std::find(found.begin(), found.end(), name) != found.end(); });
  };
  bool announced = false;
  for (int attempt = 0; attempt < 10 && !announced; ++attempt) {
    std::vector<std::string> found;
    for (const auto& destination : ui::PrintService::destinations()) found.push_back(destination.name);
    announced = listed(found);
  }
  ASSERT_TRUE(announced);
  // A look-up within a second or two of the last one is answered from the
  // network daemon's fresh cache at once; the dialog's is the first for a
  // while, as when a user prints.
  std::this_thread::sleep_for(3s);

  ASSERT_TRUE(test::writeBarsPdf(dir / "one page.pdf", 1));
  open(dir / "one page.pdf");
  MainLoopWatch watch;
  app.manager->printWithoutPreview(button);
  ASSERT_TRUE(dialogShows(names.front()));
  EXPECT_LT(watch.longestHold(), kLongestHold) << "the window did not answer for that long";
  // The dialog shows what was found.
  std::vector<std::string> offered;
  for (const auto& choice : driver.currentAlert()->buttons) offered.push_back(choice.title);
  EXPECT_TRUE(listed(offered));
  EXPECT_EQ(driver.currentAlert()->message, "Choose a printer");
  EXPECT_TRUE(driver.answerAlert(ui::PrintInteractionController::kCancelTitle));
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return !printing(); }, 10s));
}

// A printer slow to answer: once it is picked, the dialog says that it asks
// the printer, and its Cancel closes the dialog. The answer that comes after
// Cancel opens nothing; the next Print gets its own answer, and its Print
// reaches the printer.
TEST_F(PrintDialogWindowTest, ASlowPrinterIsShownBeingAskedAndCanBeLeft) {
  if (windowTestPrinter->notInstalled()) GTEST_SKIP() << windowTestPrinter->error();
  auto* printer = windowTestPrinter->peer();
  ASSERT_TRUE(printer) << windowTestPrinter->error();
  test::SlowLink link(printer->address(), {.answerDelay = 3s});
  const std::string name = "127.0.0.1:" + std::to_string(link.port()) + "/ipp/print";
  test::ScopedEnv uri(ui::PrintService::kPrinterUriVariable, "ipp://" + name);
  ASSERT_TRUE(test::writeBarsPdf(dir / "one page.pdf", 1));
  open(dir / "one page.pdf");
  const size_t jobsBefore = test::ippJobs(*printer).size();
  auto controller = ui::PrintInteractionController::sharedPrintController();

  app.manager->printWithoutPreview(button);
  ASSERT_TRUE(dialogShows(name));
  ASSERT_TRUE(driver.answerAlert(name));
  const ui::AlertModel* asking = driver.currentAlert();
  ASSERT_NE(asking, nullptr) << "nothing shows while the printer is asked";
  EXPECT_EQ(asking->title, ui::PrintInteractionController::kWaitingTitle);
  EXPECT_EQ(asking->message, "Asking " + name + " for its papers…");
  ASSERT_EQ(asking->buttons.size(), 1u);
  EXPECT_EQ(asking->buttons[0].title, ui::PrintInteractionController::kCancelTitle);
  ASSERT_TRUE(driver.answerAlert(ui::PrintInteractionController::kCancelTitle));
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return !printing(); }, 10s)) << "Cancel ends the print";
  EXPECT_FALSE(controller->isBusy());
  EXPECT_EQ(driver.currentAlert(), nullptr);

  app.manager->printWithoutPreview(button);
  ASSERT_TRUE(dialogShows(name));
  ASSERT_TRUE(driver.answerAlert(name));
  ASSERT_TRUE(dialogShows(ui::PrintInteractionController::kPrintTitle, 60));
  EXPECT_EQ(ui::AlertPresenter::shared().pendingCount(), 1u) << "the answer that came after Cancel opened a sheet";
  ASSERT_TRUE(driver.answerAlert(ui::PrintInteractionController::kPrintTitle));
  std::vector<std::map<std::string, std::string>> jobs;
  ASSERT_TRUE(printerCompletes(*printer, jobsBefore, jobs));
  EXPECT_EQ(jobs.size(), jobsBefore + 1);
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return !printing(); }, 30s));
}

// A PDF of pictures that no compression makes smaller, past the size that
// is read whole: its pages are copied for the dialog and sent to the
// printer without the window waiting, and without the document standing in
// memory on the way.
TEST_F(PrintDialogWindowTest, ABigPdfOfPicturesPrintsWholeWhileTheWindowAnswers) {
  if (windowTestPrinter->notInstalled()) GTEST_SKIP() << windowTestPrinter->error();
  auto* printer = windowTestPrinter->peer();
  ASSERT_TRUE(printer) << windowTestPrinter->error();
  const std::string name = printer->address() + "/ipp/print";
  test::ScopedEnv uri(ui::PrintService::kPrinterUriVariable, "ipp://" + name);

  constexpr uintmax_t kBytes = uintmax_t(72) << 20;
  const auto pdf = dir / "pictures.pdf";
  test::writeBigPdf(pdf, kBytes, test::kNoisePictures);
  open(pdf);
  const int pages = provider->pageCount();
  const size_t jobsBefore = test::ippJobs(*printer).size();

  MainLoopWatch watch;
  app.manager->printWithoutPreview(button);
  ASSERT_TRUE(dialogShows(name, 120));
  EXPECT_TRUE(driver.answerAlert(name));
  ASSERT_TRUE(dialogShows(ui::PrintInteractionController::kPrintTitle));
  EXPECT_TRUE(driver.answerAlert(ui::PrintInteractionController::kPrintTitle));
  std::vector<std::map<std::string, std::string>> jobs;
  ASSERT_TRUE(printerCompletes(*printer, jobsBefore, jobs));
  EXPECT_LT(watch.longestHold(), kLongestHold) << "the window did not answer for that long";
  EXPECT_LT(watch.heapGrowth(), kBytes / 4) << "the document stood in memory";
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return !printing(); }, 10s));

  // Every page, every picture whole: nothing in them compresses.
  auto kept = printer->files("jobs");
  std::erase_if(kept, [](const auto& file) { return file.extension() != ".pdf"; });
  ASSERT_FALSE(kept.empty());
  std::string error;
  auto printed = gfx::PdfDocument::open(kept.back(), &error);
  ASSERT_TRUE(printed) << error;
  EXPECT_EQ(printed->pageCount(), pages);
  EXPECT_GT(std::filesystem::file_size(kept.back()), std::filesystem::file_size(pdf) * 95 / 100);
}

}  // namespace
}  // namespace quorlane

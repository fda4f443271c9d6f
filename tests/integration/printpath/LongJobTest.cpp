// Long documents through the whole print path to a raw listener on a
// loopback port: a job of a hundred pages goes through holding a few
// rendered pages at a time, never the document's; a 10,000-page job cancelled
// part-way ends at once, leaves no spool or copy behind and gives back the
// memory it took.

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/LaunchCleanup.h"
#include "core/Globals.h"
#include "integration/support/LongJob.h"
#include "integration/support/OpenedDocument.h"
#include "integration/support/RawJobListener.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/views/PrintStatusView.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime answers it; its header comes with no package here.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quorlane {
namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 150;
// One A4 page rendered at kDpi as the drivers take it, four bytes a pixel.
constexpr double kPageRasterMiB = (8.27 * kDpi) * (11.69 * kDpi) * 4 / (1 << 20);

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}
// The bytes the program has allocated and not freed, whatever the allocator
// keeps from the system. AddressSanitizer's allocator keeps its own count
// (and holds freed blocks back, to catch a late use, without counting them).
double heapInUseMiB() {
#if defined(__SANITIZE_ADDRESS__)
  return double(__sanitizer_get_current_allocated_bytes()) / (1 << 20);
#else
  const auto info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1 << 20);
#endif
}

// The application launched headless with a Gutenprint "Generic PCL 5e"
// printer on a raw listener, printing at kDpi; a document is opened from
// outside and printed from its preview.
class LongJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.setRootViewController(delegate->application_didFinishLaunching(false));
    auto printer = test::longJobPrinter(listener.address(), *globals().gutenprint, kDpi);
    ASSERT_NE(printer, nullptr);
    globals().printerList->addPrinter(printer);
    globals().printerList->setSelectedPrinter(printer);
    observer = NotificationCenter::defaultCenter().addObserver(
        PrintManager::kPrintFinishedNotification, nullptr, [this](const Notification& note) { finished = note.userInfo; });
  }

  // Opens the document from outside; its preview once it shows a page.
  PrintPreviewController* open(const fs::path& document) { return test::openInPreview(*delegate, driver, document); }
  // Taps Print in the preview; the job's status.
  std::shared_ptr<PrintStatusView> tapPrint() {
    if (!driver.tap(localized("button.print"))) return nullptr;
    return std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  }

  // Lets the job run until `done`, on the run loop alone: the driver lays
  // out the whole window after every task the job posts (a screen does it
  // once a frame), which behind a preview of a hundred thumbnails took a
  // third of the job's time.
  static bool runJob(const std::function<bool()>& done, int seconds) {
    return RunLoop::main().runUntil(done, std::chrono::seconds(seconds));
  }

  // What the job left in Temp, where it spools (the opened copy in Inbox is
  // the preview's until it closes; the mark of the folder is the launch's).
  static std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Paths::temp(), error)) {
      if (entry.path().filename() != LaunchCleanup::kTemporaryFolderMark) names.push_back(entry.path().string());
    }
    return names;
  }

  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::RawJobListener listener{false};  // counts the bytes without keeping them
  test::TempDir outside;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::optional<ValueDict> finished;
  NotificationCenter::Observer observer;
};

TEST_F(LongJobTest, AJobOfAHundredPagesHoldsAFewRenderedPagesNotTheDocument) {
  constexpr int kPages = 100;
  const auto document = outside.path() / "Long.pdf";
  ASSERT_TRUE(test::writeLongPdf(document, kPages));
  ASSERT_NE(open(document), nullptr);
  std::ofstream("/proc/self/clear_refs") << "5";  // the resident peak starts anew
  [[maybe_unused]] const long before = statusKiB("VmRSS:");
  const double heapBefore = heapInUseMiB();
  double heapPeak = heapBefore;

  auto status = tapPrint();
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(runJob(
      [&] {
        heapPeak = std::max(heapPeak, heapInUseMiB());
        return finished.has_value();
      },
      120));
  EXPECT_EQ(finished->count("error"), 0u);
  ASSERT_TRUE(driver.waitFor([&] { return listener.done(); }, 10));
#if defined(__SANITIZE_ADDRESS__)
  // The resident size also holds the sanitizer's held-back blocks (up to
  // 256 MiB): the live heap's peak, looked at as the job runs, stands in.
  const double peakMiB = heapPeak - heapBefore;
#else
  const double peakMiB = double(statusKiB("VmHWM:") - before) / 1024;
#endif
  // Every page reached the printer: PCL sends a form feed a page.
  EXPECT_GT(listener.count(), size_t(kPages) * 100);
  // The document's rendered pages would fill kPages × 8.4 MiB; the job holds
  // a handful of them (the pages rendered ahead, the driver's bands), which
  // raised the peak by about 50 MiB for 200 pages in the benchmark.
  EXPECT_LT(peakMiB, 12 * kPageRasterMiB) << "resident peak rose by " << peakMiB << " MiB";
  EXPECT_TRUE(driver.waitFor([&] { return leftovers().empty(); }, 10)) << ::testing::PrintToString(leftovers());
}

TEST_F(LongJobTest, CancelPartWayThroughTenThousandPagesEndsAtOnceAndLeavesNothing) {
  constexpr int kPages = 10'000;
  const auto document = outside.path() / "Very long.pdf";
  ASSERT_TRUE(test::writeLongPdf(document, kPages));
  ASSERT_NE(open(document), nullptr);
  const double heapBefore = heapInUseMiB();

  auto status = tapPrint();
  ASSERT_NE(status, nullptr);
  // Some pages have reached the printer: the job is well under way.
  ASSERT_TRUE(runJob([&] { return listener.count() > 64 * 1024; }, 60));
  ASSERT_TRUE(driver.waitFor([&] { return status->superview() != nullptr; }, 10)) << "the status shows";
  const auto cancelled = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver.tap(status->cancelButton().get()));
  ASSERT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 10)) << "Cancel ends the job";
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
  EXPECT_TRUE(driver.waitFor([&] { return listener.done(); }, 10)) << "the connection is let go";
  EXPECT_TRUE(driver.waitFor([&] { return leftovers().empty(); }, 10)) << ::testing::PrintToString(leftovers());
  // What the job allocated is freed again: what stays is far less than one
  // rendered page (the preview's thumbnails, caches of the fonts).
  const double kept = heapInUseMiB() - heapBefore;
  EXPECT_LT(kept, kPageRasterMiB) << "the cancelled job kept " << kept << " MiB";
}

}  // namespace
}  // namespace quorlane

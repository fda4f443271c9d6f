// How long the window is held, and how much memory the process takes, while
// a big PDF of pictures is printed through the system print dialog to an IPP
// printer (ippeveprinter on loopback): a PDF of about 75 MB (700 x 700
// pictures of RGB noise, one a page, which no compression makes smaller) is
// opened as the preview opens it and printed to the AirPrint printer; the
// dialog's printer and Print are answered as soon as they show. The main
// loop is asked to turn every 10 ms, and the longest it went without turning,
// from Print until the printer has the whole job, is the time the window did
// not answer; the peak is the process's resident peak (VmHWM) above where it
// stood at Print. Run it inside the private namespace:
//   scripts/netns-run.sh build/bench/bench-print_dialog
// QUORLANE_BIG_PDF_MB sets the PDF's size in MB (default 75).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "ResidentMemory.h"
#include "integration/support/IppJobs.h"
#include "integration/support/PeerProcess.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/PrintInteractionController.h"
#include "platform/ui/PrintService.h"
#include "printing/providers/PDFPageProvider.h"
#include "support/BigPdf.h"
#include "support/InProcessApp.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Runs the main loop until the dialog shows a sheet with a button `title`,
// then presses it; false when none showed within five minutes.
bool answerWhenShown(test::InProcessApp& app, const std::string& title) {
  return RunLoop::main().runUntil([&] { return test::alertOffers(app.headless, title); }, std::chrono::minutes(5)) &&
         app.headless.answerAlert(title);
}

void printDialogCase(const fs::path& dir, uintmax_t megabytes) {
  const fs::path big = dir / "big.pdf";
  test::writeBigPdf(big, megabytes * 1000 * 1000, test::kNoisePictures);
  test::PeerProcess printer("print-dialog-printer");
  if (!printer.start("ippeveprinter.sh", {"application/pdf"})) {
    std::printf("print-dialog pdf-%juMB: no printer: %s\n", megabytes, printer.error().c_str());
    return;
  }
  const std::string name = printer.address() + "/ipp/print";
  ::setenv(ui::PrintService::kPrinterUriVariable, ("ipp://" + name).c_str(), 1);

  test::InProcessApp app;
  app.selectAirPrintPrinter();
  auto provider = std::make_shared<PDFPageProvider>(big);
  provider->setDeleteFileOnClose(false);
  if (auto problem = provider->open()) {
    std::printf("print-dialog pdf-%juMB: cannot open the PDF: %s\n", megabytes, problem->c_str());
    return;
  }
  app.manager->setPageProvider(provider);
  app.manager->recalcPage();
  std::vector<int64_t> every(size_t(provider->pageCount()));
  std::iota(every.begin(), every.end(), 1);
  app.manager->setIncludedPages(every);
  auto button = std::make_shared<ui::Button>();
  button->setFrame({10, 10, 80, 40});

  // A turn of the main loop every 10 ms; the longest gap between two.
  auto last = SteadyClock::now();
  double held = 0;
  bool ticking = true;
  std::function<void()> tick = [&] {
    const auto now = SteadyClock::now();
    held = std::max(held, secondsBetween(last, now));
    last = now;
    if (ticking) dispatch::after(std::chrono::milliseconds(10), tick);
  };
  dispatch::after(std::chrono::milliseconds(10), tick);
  bench::resetResidentPeak();
  const long before = bench::statusKiB("VmRSS:");
  const auto start = SteadyClock::now();
  app.manager->printWithoutPreview(button);
  const bool chosen = answerWhenShown(app, name);
  const double shown = secondsBetween(start, SteadyClock::now());
  const bool printed = chosen && answerWhenShown(app, ui::PrintInteractionController::kPrintTitle) &&
                       RunLoop::main().runUntil(
                           [&] {
                             auto jobs = test::ippJobs(printer);
                             return !jobs.empty() && jobs.back()["job-state"] == "completed";
                           },
                           std::chrono::minutes(10));
  const double until = secondsBetween(start, SteadyClock::now());
  tick();
  ticking = false;
  const long peak = bench::statusKiB("VmHWM:") - before;
  std::printf(
      "print-dialog pdf-%juMB (%zu pages): dialog shown after %.2f s, %s after %.2f s, window held at most %.3f s, "
      "peak +%.1f MiB\n",
      megabytes, every.size(), shown, printed ? "the printer has the job" : "no job", until, held,
      double(peak) / 1024.0);
  app.manager->printStatusView_Cancel();
  RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace quorlane

int main() {
  using namespace quorlane;
  RunLoop::main();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* megabytes = std::getenv("QUORLANE_BIG_PDF_MB");
  const auto dir = std::filesystem::temp_directory_path() / ("quorlane-print-dialog-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The benchmark's own Documents folder, never the user's.
  ::setenv("QUORLANE_DOCUMENTS", (dir / "Documents").c_str(), 1);
  printDialogCase(dir, megabytes ? uintmax_t(std::atol(megabytes)) : 75);
  std::filesystem::remove_all(dir);
  return 0;
}

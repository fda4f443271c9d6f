// How long the window is held while a big PDF is printed through the system
// print dialog: a PDF of about 75 MB (uncompressed grey pictures, one a page,
// as bench-big_documents makes it) is opened as the preview opens it and
// printed to the AirPrint printer; the main loop is asked to turn every
// 10 ms, and the longest it went without turning, until the dialog shows the
// pages, is the time the window did not answer. Run it inside the private
// namespace:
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

#include "BigPdf.h"
#include "InProcessApp.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/PrintInteractionController.h"
#include "printing/drivers/AirPrint.h"
#include "printing/model/HXPrinterList.h"
#include "printing/providers/PDFPageProvider.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void printDialogCase(const fs::path& dir, uintmax_t megabytes) {
  const fs::path big = dir / "big.pdf";
  bench::writeBigPdf(big, megabytes * 1000 * 1000);
  bench::InProcessApp app;
  globals().printerList = std::make_shared<HXPrinterList>();
  auto airPrint = AirPrint::sharedAirPrint();
  airPrint->setIsPrinting(false);
  airPrint->configureAirPrint();
  globals().printerList->setSelectedPrinter(airPrint->airPrintPrinter());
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
  const auto start = SteadyClock::now();
  app.manager->printWithoutPreview(button);
  auto dialog = ui::PrintInteractionController::sharedPrintController();
  const bool shown = RunLoop::main().runUntil([&] { return dialog->isPresented(); }, std::chrono::minutes(5));
  const double until = secondsBetween(start, SteadyClock::now());
  tick();
  ticking = false;
  std::printf("print-dialog pdf-%juMB (%zu pages): %s after %.2f s, window held at most %.3f s\n", megabytes,
              every.size(), shown ? "dialog shown" : "no dialog", until, held);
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

// From `print` to the preview's first thumbnail and to all of them, for a
// 20-page PDF laid out at 300 dpi; memory growth over the run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "printing/app/AppDelegate.h"
#include "printing/app/Globals.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/preview/PrintPreviewController.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

fs::path twentyPagePdf() {
  static const fs::path path = [] {
    auto file = fs::temp_directory_path() / ("print_path_bench_" + std::to_string(::getpid()) + ".pdf");
    auto pdf = gfx::PdfContext::create(file);
    for (int i = 0; i < 20; ++i) {
      pdf->beginPage({595, 842});
      for (int line = 0; line < 60; ++line) pdf->fillRect({50, 50.0 + line * 12, 300.0 + (line * 37 + i) % 200, 6}, gfx::Color::black());
      pdf->endPage();
    }
    pdf->finish();
    return file;
  }();
  return path;
}

long maxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_PrintToThumbnails(benchmark::State& state) {
  RunLoop::main();
  ScopedVirtualClock clock;
  auto file = twentyPagePdf();
  double first = 0, all = 0;
  long rssBefore = maxRssKiB();
  for (auto _ : state) {
    ScopedGlobals scoped;
    ui::HeadlessDriver driver;
    auto delegate = std::make_shared<AppDelegate>();
    globals().appDelegate = delegate;
    auto root = std::make_shared<ui::ViewController>();
    driver.setRootViewController(root);
    globals().printManager = std::make_shared<PrintManager>();
    auto provider = std::make_shared<PDFPageProvider>(file);

    auto start = std::chrono::steady_clock::now();
    globals().printManager->setPageProvider(provider);
    globals().printManager->print();
    driver.advance(1);
    auto* navigation = dynamic_cast<ui::NavigationController*>(delegate->topModalController());
    auto* preview = navigation ? dynamic_cast<PrintPreviewController*>(navigation->topViewController()) : nullptr;
    if (!preview) {
      state.SkipWithError("no preview");
      break;
    }
    while (preview->thumbnailsDrawn() < 1) RunLoop::main().runPending();
    auto firstAt = std::chrono::steady_clock::now();
    while (preview->thumbnailsDrawn() < 20) RunLoop::main().runPending();
    auto allAt = std::chrono::steady_clock::now();
    first += std::chrono::duration<double, std::milli>(firstAt - start).count();
    all += std::chrono::duration<double, std::milli>(allAt - start).count();
  }
  state.counters["first_thumbnail_ms"] = benchmark::Counter(first / state.iterations());
  state.counters["all_thumbnails_ms"] = benchmark::Counter(all / state.iterations());
  state.counters["max_rss_growth_kib"] = benchmark::Counter(double(maxRssKiB() - rssBefore));
}
BENCHMARK(BM_PrintToThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quorlane

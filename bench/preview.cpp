// Opening a long PDF in the print preview: the time until the first
// thumbnail shows and the memory the strip takes. The strip makes only the
// thumbnails near the screen, so a 10,000-page document costs a few views.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ScrollView.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/preview/PrintPreviewController.h"

namespace {

using namespace quorlane;

const std::filesystem::path& longPdf() {
  static const std::filesystem::path path = [] {
    auto file = std::filesystem::temp_directory_path() / "quorlane-bench-10000-pages.pdf";
    auto pdf = gfx::PdfContext::create(file);
    for (int i = 0; i < 10000; ++i) {
      pdf->beginPage({595, 842});
      pdf->fillRect({100, 100, 200.0 + (i % 8) * 40, 300}, gfx::Color::black());
      pdf->endPage();
    }
    pdf->finish();
    return file;
  }();
  return path;
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_OpenLongPdfPreview(benchmark::State& state) {
  const auto& file = longPdf();
  ScopedVirtualClock clock;
  ui::HeadlessDriver driver;
  size_t views = 0;
  for (auto _ : state) {
    ScopedGlobals scoped;
    auto manager = std::make_shared<PrintManager>();
    globals().printManager = manager;
    auto provider = std::make_shared<PDFPageProvider>(file);
    provider->setDeleteFileOnClose(false);
    auto preview = std::make_shared<PrintPreviewController>();
    preview->setPageProvider(provider);
    manager->setPageProvider(provider);

    auto started = std::chrono::steady_clock::now();
    driver.setRootViewController(preview);
    while (preview->thumbnailsDrawn() < 1 && RunLoop::main().runPending() > 0) {
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    driver.runUntilIdle();
    views = preview->pagesView()->subviews().size();
    driver.setRootViewController(nullptr);
  }
  state.counters["pages"] = 10000;
  state.counters["strip_views"] = double(views);
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_OpenLongPdfPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// From `print` to the preview's first thumbnail and to all of them, for a
// 20-page PDF laid out at 300 dpi; memory growth over the run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/preview/PrintPreviewController.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// The navigation container inside a modal container.
CustomNavigationController* navigationOf(ui::ViewController* top) {
  auto* modal = dynamic_cast<ModalViewController*>(top);
  return modal ? dynamic_cast<CustomNavigationController*>(modal->contentController().get()) : nullptr;
}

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

// The PDF content, noting when its first page was drawn.
class TimedProvider : public PageProvider {
 public:
  explicit TimedProvider(const fs::path& file) : pdf_(file) {}
  std::optional<std::chrono::steady_clock::time_point> firstDrawn;

  int32_t marginForPageSize(gfx::Size size) override { return pdf_.marginForPageSize(size); }
  void start() override { pdf_.start(); }
  int64_t pageCountInRect(gfx::Rect rect) override { return pdf_.pageCountInRect(rect); }
  void preparePage(int64_t page, std::function<void()> completion) override { pdf_.preparePage(page, std::move(completion)); }
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override {
    pdf_.drawPreparedPageInRect(context, rect);
    if (!firstDrawn) firstDrawn = std::chrono::steady_clock::now();
  }
  void finish() override { pdf_.finish(); }
  std::string icon() const override { return pdf_.icon(); }
  std::string contentType() const override { return pdf_.contentType(); }
  int32_t extraSection() const override { return pdf_.extraSection(); }

 private:
  PDFPageProvider pdf_;
};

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
    registerPrintServices();
    ModalPresenter::setShared(delegate);
    auto root = std::make_shared<ui::ViewController>();
    driver.setRootViewController(root);
    globals().printManager = std::make_shared<PrintManager>();
    auto provider = std::make_shared<TimedProvider>(file);

    auto start = std::chrono::steady_clock::now();
    globals().printManager->setPageProvider(provider);
    globals().printManager->print();
    // Turn the loop a step at a time so the first thumbnail is seen on its own.
    PrintPreviewController* preview = nullptr;
    auto findPreview = [&] {
      auto* navigation = navigationOf(delegate->topModalController());
      return navigation ? dynamic_cast<PrintPreviewController*>(navigation->topViewController().get()) : nullptr;
    };
    auto step = [&] {
      RunLoop::main().advanceClock(std::chrono::milliseconds(10));
      RunLoop::main().runPending();
      driver.window().layoutTree();
    };
    for (int turns = 0; turns < 10000 && (!(preview = findPreview()) || preview->thumbnailsDrawn() < 1); ++turns) step();
    if (!preview || preview->thumbnailsDrawn() < 1) {
      state.SkipWithError("no preview");
      break;
    }
    for (int turns = 0; turns < 10000 && preview->thumbnailsDrawn() < 20; ++turns) step();
    auto allAt = std::chrono::steady_clock::now();
    first += std::chrono::duration<double, std::milli>(provider->firstDrawn.value_or(start) - start).count();
    all += std::chrono::duration<double, std::milli>(allAt - start).count();
  }
  state.counters["first_thumbnail_ms"] = benchmark::Counter(first / state.iterations());
  state.counters["all_thumbnails_ms"] = benchmark::Counter(all / state.iterations());
  state.counters["max_rss_growth_kib"] = benchmark::Counter(double(maxRssKiB() - rssBefore));
}
BENCHMARK(BM_PrintToThumbnails)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quorlane

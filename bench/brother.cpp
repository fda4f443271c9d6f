// Label printer kit: a page image to the raster command stream in memory, for
// a 62 x 100 mm label on a 300 dpi label printer and an A4 sheet on a 300 dpi
// portable printer. Each row reports the bytes one page takes on the wire.

#include <benchmark/benchmark.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/kits/brother/BrotherBitmap.h"
#include "platform/kits/brother/BrotherRasterWriter.h"

namespace {

using namespace quorlane;

// A page at one pixel per point with text-like bars, a grey ramp and a frame.
gfx::Image page(double width, double height) {
  auto context = gfx::BitmapContext::create({width, height});
  context->fillRect({0, 0, width, height}, gfx::Color::white());
  for (double y = 20; y < height * 0.6; y += 14) context->fillRect({20, y, width - 60 - int(y) % 90, 8}, gfx::Color::black());
  for (int step = 0; step < 16; ++step) {
    context->fillRect({20 + step * (width - 40) / 16, height * 0.7, (width - 40) / 16, height * 0.2},
                      gfx::Color::gray(step / 15.0));
  }
  context->strokeRect({4, 4, width - 8, height - 8}, gfx::Color::black(), 2);
  return context->image();
}

void pageToBytes(benchmark::State& state, const char* printer, const char* paper, double width, double height) {
  const auto image = page(width, height);
  const auto model = *brother::findModel(printer);
  const auto media = *brother::findMedia(paper);
  brother::BrotherPrintSettings settings;
  settings.paperName = paper;
  size_t bytes = 0;
  for (auto _ : state) {
    auto bitmap = std::get<brother::BrotherBitmap>(brother::BrotherBitmap::render(image, model, media, settings));
    auto job = brother::rasterJob(bitmap, model, media, 1);
    bytes = job.size();
    benchmark::DoNotOptimize(job.data());
  }
  state.counters["bytes_per_page"] = double(bytes);
  state.SetLabel(std::string(printer) + " on " + paper);
}

void BM_Label62x100(benchmark::State& state) { pageToBytes(state, "Brother QL-720NW", "62mm x 100mm", 176, 283); }
void BM_A4Sheet(benchmark::State& state) { pageToBytes(state, "Brother PJ-673", "A4_CutSheet", 595, 842); }

BENCHMARK(BM_Label62x100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A4Sheet)->Unit(benchmark::kMillisecond);

}  // namespace

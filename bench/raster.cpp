// Page rows for the drivers and dithering for thermal printers.
//
// ImagePixels should hand out A4 rows in the drivers' forms at 6 GB/s of
// page or more, with landscape within 2x of portrait, beside copying the same
// bytes with memcpy, which runs in the same program as the yardstick; an A4
// page at 300 dpi should dither in 20 ms. Landscape rows are image columns, turned a
// band of them at a time so each image row's cache line serves the band.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/raster/DitheringImageConverter.h"
#include "printing/raster/ImagePixels.h"
#include "printing/raster/NoisyPage.h"

namespace {

using namespace quorlane;

// A4 at `dpi`, white with some grey shapes so the pixels are not all equal.
// A landscape job renders its pages wide, and the rows turn them upright.
gfx::Image a4Page(int dpi, bool landscape = false) {
  double width = std::round(2100 * dpi / 254.0), height = std::round(2970 * dpi / 254.0);
  if (landscape) std::swap(width, height);
  auto context = gfx::BitmapContext::create({width, height});
  context->fillRect({0, 0, width, height}, gfx::Color::white());
  for (int i = 0; i < 40; ++i) {
    const double x = (i * 977) % int(width), y = (i * 1777) % int(height);
    context->fillPath(gfx::Path().addEllipse({x, y, width / 5, height / 7}), gfx::Color::gray((i % 10) / 10.0, 0.6));
  }
  return context->image();
}

const gfx::Image& page(int dpi, bool landscape = false) {
  static const gfx::Image at300 = a4Page(300), at600 = a4Page(600);
  static const gfx::Image wide300 = a4Page(300, true), wide600 = a4Page(600, true);
  if (landscape) return dpi == 600 ? wide600 : wide300;
  return dpi == 600 ? at600 : at300;
}

void BM_ImagePixelsRows(benchmark::State& state) {
  const int dpi = int(state.range(0));
  const bool landscape = state.range(1) != 0;
  auto pixels = ImagePixels::create(page(dpi, landscape), landscape);
  const int32_t rows = int32_t(pixels->size().height), width = int32_t(pixels->size().width);
  uint64_t sum = 0;
  for (auto _ : state) {
    for (int32_t row = 0; row < rows; ++row) {
      pixels->captureRow(row);
      sum += pixels->argb(width - 1);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * int64_t(rows) * width * 4);
  state.SetLabel(std::string(landscape ? "landscape" : "portrait") + " A4 at " + std::to_string(dpi) + " dpi");
}
BENCHMARK(BM_ImagePixelsRows)->ArgsProduct({{300, 600}, {0, 1}})->Unit(benchmark::kMillisecond);

// Rows in the form a driver asks for (grey, grey RGB, RGB), as the raw
// sender hands them over.
void BM_ImagePixelsDriverRows(benchmark::State& state) {
  const int dpi = int(state.range(0));
  const bool landscape = state.range(1) != 0;
  const auto mode = int32_t(state.range(2));
  auto pixels = ImagePixels::create(page(dpi, landscape), landscape);
  const int32_t rows = int32_t(pixels->size().height), width = int32_t(pixels->size().width);
  std::vector<uint8_t> row(size_t(width) * DriverPageSource::bytesPerPixel(mode));
  for (auto _ : state) {
    for (int32_t y = 0; y < rows; ++y) {
      pixels->convertRow(y, mode, row.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * int64_t(rows) * width * 4);
  static const char* const kModes[] = {"grey", "grey RGB", "RGB"};
  state.SetLabel(std::string(landscape ? "landscape" : "portrait") + " A4 at " + std::to_string(dpi) + " dpi, " +
                 kModes[mode]);
}
BENCHMARK(BM_ImagePixelsDriverRows)
    ->ArgsProduct({{300, 600}, {0, 1}, {DriverPageSource::kColorModeGrey, DriverPageSource::kColorModeRGB}})
    ->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes copied row by row into one row buffer.
void BM_MemcpyRows(benchmark::State& state) {
  const gfx::Image& page = ::page(int(state.range(0)));
  std::vector<uint8_t> row(size_t(page.width()) * 4);
  const uint8_t* data = page.data();
  for (auto _ : state) {
    for (int y = 0; y < page.height(); ++y) {
      std::memcpy(row.data(), data + size_t(y) * page.stride(), row.size());
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * page.height());
  state.SetBytesProcessed(state.iterations() * int64_t(page.height()) * page.width() * 4);
  state.SetLabel("A4 at " + std::to_string(state.range(0)) + " dpi");
}
BENCHMARK(BM_MemcpyRows)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The floor of a landscape page: the same bytes read in the order the turn
// needs them, a band of ImagePixels::kBand columns down the whole image at a
// time with the rows ahead prefetched, copied without turning them.
void BM_MemcpyBands(benchmark::State& state) {
  const gfx::Image& page = ::page(int(state.range(0)), true);
  const size_t bandBytes = size_t(ImagePixels::kBand) * 4;
  std::vector<uint8_t> chunk(bandBytes);
  const uint8_t* data = page.data();
  for (auto _ : state) {
    for (size_t x = 0; x < size_t(page.width()) * 4; x += bandBytes) {
      const size_t bytes = std::min(bandBytes, size_t(page.width()) * 4 - x);
      for (int y = page.height() - 1; y >= 0; --y) {
        // Rows ahead asked for as the turn asks for them.
        if (y >= 16)
          for (size_t offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(data + size_t(y - 16) * page.stride() + x + offset);
        std::memcpy(chunk.data(), data + size_t(y) * page.stride() + x, bytes);
        benchmark::ClobberMemory();
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t(page.height()) * page.width() * 4);
  state.SetLabel("landscape A4 at " + std::to_string(state.range(0)) + " dpi, bands of " +
                 std::to_string(ImagePixels::kBand) + " columns");
}
BENCHMARK(BM_MemcpyBands)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The drawn page, and a page of noise whose every pixel spreads an error
// (a third of them partly transparent): the worst case for the diffusion.
void BM_AtkinsonDithering(benchmark::State& state) {
  const int dpi = int(state.range(0));
  const bool noisy = state.range(1) != 0;
  const gfx::Image page = noisy ? test::noisyPage(int(std::round(2100 * dpi / 254.0)), int(std::round(2970 * dpi / 254.0)))
                                : a4Page(dpi);
  DitheringImageConverter converter;
  for (auto _ : state) benchmark::DoNotOptimize(converter.imageByConvertingToBlackAndWhite(page));
  state.SetLabel(std::string(noisy ? "noise" : "drawn page") + ", A4 at " + std::to_string(dpi) + " dpi");
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AtkinsonDithering)->ArgsProduct({{203, 300}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

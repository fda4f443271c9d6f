// An A4 colour page through the ESC/P-R kit at 360 and 720 dpi, through the
// Epson adapter with its pause after every row, and through Gutenprint's own
// driver for an Epson inkjet in the same run; the Canon adapter's JPEG page
// at 300 and 600 dpi. The adapter run reports what the row pauses cost.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/kits/escpr/Kit.h"
#include "printing/drivers/Canon.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/DriverTestDoubles.h"

namespace {

using namespace quorlane;

// The same page at any size: lines of "text", a grey ramp and a colour photo
// stand-in, in page fractions.
void pagePixel(double u, double v, uint8_t* rgb) {
  rgb[0] = rgb[1] = rgb[2] = 0xFF;
  if (v > 0.05 && v < 0.55 && u > 0.06 && u < 0.94) {
    const int line = int(v * 120), word = int(u * 12);
    if (line % 2 == 0 && std::fmod(u * 12, 1.0) < 0.55 + 0.2 * ((line * 7 + word * 13) % 5) / 5) {
      rgb[0] = rgb[1] = rgb[2] = 0;
    }
  } else if (v > 0.58 && v < 0.64 && u > 0.06 && u < 0.94) {
    rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(255 * (0.94 - u) / 0.88);
  } else if (v > 0.67 && v < 0.95 && u > 0.06 && u < 0.94) {
    const double r = std::hypot(u - 0.5, (v - 0.81) * 1.4);
    rgb[0] = static_cast<uint8_t>(230 * (1 - r) + 25 * r);
    rgb[1] = static_cast<uint8_t>(150 + 60 * std::sin(r * 20));
    rgb[2] = static_cast<uint8_t>(50 + 180 * r);
  }
}

class PageSource : public DriverPageSource {
 public:
  PageSource(int32_t width, int32_t height) : width_(width), height_(height) {}
  void getPageWidth(int32_t& width, int32_t& height) override {
    width = width_;
    height = height_;
  }
  void populatePageData(uint8_t* buffer, int32_t row, int32_t) override {
    for (int32_t x = 0; x < width_; ++x) pagePixel(double(x) / width_, double(row) / height_, buffer + 3 * x);
  }
  std::shared_ptr<gfx::Image> getUIImage() override {
    if (!image_) {
      image_ = std::make_shared<gfx::Image>(gfx::Image::create(width_, height_));
      for (int32_t y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image_->mutableData() + size_t(y) * size_t(image_->stride()));
        for (int32_t x = 0; x < width_; ++x) {
          uint8_t rgb[3];
          pagePixel(double(x) / width_, double(y) / height_, rgb);
          row[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        }
      }
      image_->markDirty();
    }
    return image_;
  }

 private:
  int32_t width_, height_;
  std::shared_ptr<gfx::Image> image_;
};

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Pages through an adapter as a job runs them; the bytes of the last page
// are counted.
template <typename Measure>
void runPages(benchmark::State& state, HXDriverLibrary& adapter, const HXPrinter& printer,
              const std::shared_ptr<DriverPageSource>& source, Measure measure) {
  auto connection = std::make_shared<test::MemoryConnection>();
  adapter.setPrinter(printer.snapshot());
  adapter.setPageSource(source);
  adapter.setConnection(connection);
  for (auto _ : state) {
    connection->bytes.clear();
    connection->writes.clear();
    measure([&] {
      if (!adapter.print()) state.SkipWithError(adapter.error().value_or("Printer error").c_str());
    });
  }
  state.counters["out_KiB"] = double(connection->bytes.size()) / 1024;
}

void unmeasured(const std::function<void()>& page) { page(); }

std::shared_ptr<HXPrinter> printerFor(const std::string& driver, int32_t dpi, const std::string& paperId) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setDriver(driver);
  printer->setDpi(dpi);
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(driver);
  profile->setColor(2);
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId(paperId);
  profile->setPaper(paper);
  printer->setProfile(profile);
  return printer;
}

// The kit alone, no pauses: A4 borderless.
void BM_EscprKitPage(benchmark::State& state, uint8_t resolution) {
  escpr::HostFunctions host;
  host.allocate = [](size_t size) { return std::malloc(size); };
  host.release = [](void* memory) { std::free(memory); };
  size_t bytes = 0;
  escpr::JobAttributes attributes;
  attributes.output = [&bytes](std::span<const uint8_t> data) { bytes += data.size(); };
  attributes.inputResolution = resolution;
  attributes.layout = escpr::kLayoutBorderless;
  attributes.quality = escpr::kQualityNormal;
  attributes.paperSource = escpr::kPaperSourceAuto;
  attributes.colorPlane = 1;
  escpr::Kit kit;
  std::vector<uint8_t> row;
  for (auto _ : state) {
    bytes = 0;
    kit.initialize(host);
    kit.setupJobAttributes(attributes);
    const size_t rowBytes = size_t(kit.rasterWidth()) * 3;
    kit.setBandBuffers(static_cast<uint8_t*>(std::malloc(rowBytes + escpr::Kit::kBandSlack)),
                       rowBytes + escpr::Kit::kBandSlack,
                       static_cast<uint8_t*>(std::malloc(rowBytes + escpr::Kit::kPackedSlack)),
                       rowBytes + escpr::Kit::kPackedSlack);
    kit.allocatePageBuffers();
    kit.attachPrinter(escpr::kProtocolHostOutput);
    kit.startJob();
    kit.startPage();
    PageSource source(kit.rasterWidth(), kit.rasterHeight());
    row.resize(rowBytes);
    for (int32_t y = 0; y < kit.rasterHeight(); ++y) {
      source.populatePageData(row.data(), y, DriverPageSource::kColorModeRGB);
      uint32_t lines = 1;
      kit.printBand(row.data(), uint32_t(rowBytes), &lines);
    }
    kit.endPage();
    kit.endJob();
  }
  state.counters["out_KiB"] = double(bytes) / 1024;
}

// The adapter as a job runs it, a 1 ms pause after every row included.
void BM_EpsonAdapterPage(benchmark::State& state) {
  Epson epson;
  // 360 dpi, A4 borderless: 3048 x 4321 dots.
  auto printer = printerFor("Epson Stylus C88,2,Stylus C88", 360, "0");
  double idle = 0;
  runPages(state, epson, *printer, std::make_shared<PageSource>(3048, 4321), [&](const std::function<void()>& page) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds();
    page();
    idle += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count() - (threadCpuSeconds() - cpu);
  });
  // What the pause after each of the 4321 rows costs the page: the time the
  // page thread sat idle.
  state.counters["row_pauses_s"] = idle / double(state.iterations());
}

// Gutenprint's own driver for an Epson inkjet, on the same page at 360 dpi.
void BM_GutenprintEpsonPage(benchmark::State& state) {
  const std::string driver = "Epson ET-2750 EcoTank,0,escp2-et2750";
  Gutenprint gutenprint;
  auto printer = printerFor(driver, 360, "A4");
  gutenprint.setDriverDetails(*printer);
  for (const auto& paper : printer->papers()) {
    if (paper->serverId() == "A4") printer->profile()->setPaper(paper);
  }
  runPages(state, gutenprint, *printer, std::make_shared<PageSource>(2976, 4209), unmeasured);
}

// The Canon page: one JPEG of the whole A4 page.
void BM_CanonPage(benchmark::State& state, int32_t dpi) {
  auto canon = std::make_shared<Canon>();
  auto printer = printerFor("Canon MG5200,3,Internal IVEC driver", dpi, "iso_a4_210x297mm");
  auto source = std::make_shared<PageSource>(210 * dpi * 10 / 254, 297 * dpi * 10 / 254);
  source->getUIImage();  // rendered once, outside the timing
  runPages(state, *canon, *printer, source, unmeasured);
}

BENCHMARK_CAPTURE(BM_EscprKitPage, a4_360, escpr::kResolution360)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EscprKitPage, a4_720, escpr::kResolution720)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EpsonAdapterPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GutenprintEpsonPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_CanonPage, a4_300, 300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CanonPage, a4_600, 600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

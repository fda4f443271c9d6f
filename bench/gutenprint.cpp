// One A4 page at 300 dpi through the Gutenprint adapter, for a PCL 5e laser
// and an ESC/P2 inkjet driver, against Ghostscript rendering the same page as
// PDF to its nearest device in the same run. Max RSS growth after the first
// page shows whether memory stays flat across pages.

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "printing/drivers/Gutenprint.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

extern char** environ;

namespace {

using namespace quorlane;

constexpr int kWidth = 2480;  // A4 at 300 dpi
constexpr int kHeight = 3508;

// Fills a rectangle with the pattern and releases it.
void fillRectangle(cairo_t* cr, cairo_pattern_t* pattern, double x, double y, double width, double height) {
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

// A page with lines of "text", a grey ramp and a colour photo stand-in.
cairo_surface_t* pageSurface() {
  static cairo_surface_t* surface = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int line = 0; line < 60; ++line) {
      for (int word = 0; word < 12; ++word) {
        cairo_rectangle(cr, 150 + word * 180, 150 + line * 30, 120 + (line * 7 + word * 13) % 50, 18);
      }
    }
    cairo_fill(cr);
    cairo_pattern_t* ramp = cairo_pattern_create_linear(150, 0, kWidth - 150, 0);
    cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(ramp, 1, 0, 0, 0);
    fillRectangle(cr, ramp, 150, 2050, kWidth - 300, 200);
    cairo_pattern_t* photo = cairo_pattern_create_radial(1240, 2900, 50, 1240, 2900, 700);
    cairo_pattern_add_color_stop_rgb(photo, 0, 0.9, 0.6, 0.2);
    cairo_pattern_add_color_stop_rgb(photo, 0.5, 0.2, 0.5, 0.8);
    cairo_pattern_add_color_stop_rgb(photo, 1, 0.1, 0.4, 0.1);
    fillRectangle(cr, photo, 150, 2350, kWidth - 300, 1000);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
  }();
  return surface;
}

class SurfacePageSource : public DriverPageSource {
 public:
  void getPageWidth(int32_t& width, int32_t& height) override {
    width = kWidth;
    height = kHeight;
  }
  void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) override {
    cairo_surface_t* s = pageSurface();
    const auto* pixels =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + row * cairo_image_surface_get_stride(s));
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t r = pixels[x] >> 16, g = pixels[x] >> 8, b = pixels[x];
      if (colorMode == kColorModeGrey) {
        buffer[x] = 255 - static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
      } else {
        buffer[3 * x] = r;
        buffer[3 * x + 1] = g;
        buffer[3 * x + 2] = b;
      }
    }
  }
  std::shared_ptr<gfx::Image> getUIImage() override { return nullptr; }
};

class CountingConnection : public DriverConnection {
 public:
  void writeBuffered(std::span<const uint8_t> bytes) override { bytes_ += bytes.size(); }
  bool flush() override { return true; }
  size_t bytes() const { return bytes_; }

 private:
  size_t bytes_ = 0;
};

long maxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_GutenprintPage(benchmark::State& state, const std::string& driver, int64_t color) {
  auto adapter = std::make_shared<Gutenprint>();
  auto printer = std::make_shared<HXPrinter>();
  printer->setDriver(driver);
  adapter->setDriverDetails(*printer);
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(driver);
  profile->setColor(color);
  for (const auto& paper : printer->papers()) {
    if (paper->serverId() == "A4") profile->setPaper(paper);
  }
  printer->setProfile(profile);
  auto source = std::make_shared<SurfacePageSource>();
  auto connection = std::make_shared<CountingConnection>();
  adapter->setPrinter(printer->snapshot());
  adapter->setPageSource(source);
  adapter->setConnection(connection);

  if (!adapter->print()) state.SkipWithError(adapter->error().value_or("Printer error").c_str());
  const long rssAfterFirstPage = maxRssKb();
  const size_t bytesPerPage = connection->bytes();
  for (auto _ : state) {
    if (!adapter->print()) state.SkipWithError(adapter->error().value_or("Printer error").c_str());
  }
  state.counters["out_KiB"] = static_cast<double>(bytesPerPage) / 1024;
  state.counters["rss_growth_KiB"] = static_cast<double>(maxRssKb() - rssAfterFirstPage);
}

// The same page as a one-page A4 PDF, for Ghostscript.
std::filesystem::path pagePdf() {
  static std::filesystem::path path = [] {
    auto file = std::filesystem::temp_directory_path() / ("bench-gutenprint-" + std::to_string(getpid()) + ".pdf");
    cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), 595.28, 841.89);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / 300, 72.0 / 300);
    cairo_set_source_surface(cr, pageSurface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    return file;
  }();
  return path;
}

void BM_GhostscriptPage(benchmark::State& state, const std::string& device) {
  const std::string input = pagePdf();
  std::vector<std::string> args = {"gs",   "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device, "-r300",
                                   "-sOutputFile=/dev/null", input};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "gs", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("gs -sDEVICE=" + device + " failed").c_str());
      break;
    }
  }
  state.SetLabel("a whole gs process (start-up, PDF rendering) against Gutenprint encoding a page in memory; "
                 "bench-job compares whole jobs");
}

BENCHMARK_CAPTURE(BM_GutenprintPage, pcl5e_mono, "Generic PCL 5e Printer,0,pcl-g_5e", 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_GhostscriptPage, ljet4, "ljet4")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_GutenprintPage, escp2_colour, "Epson Stylus C80,0,escp2-c80", 2)
    ->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_GhostscriptPage, stcolor, "stcolor")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// Rendering one A4 page at printer resolution from a vector PDF page, a
// 24-megapixel JPEG and a dense text page, with the peak memory of each, the
// memory of a ten-page job, and the same inputs rendered by pdftoppm and
// Ghostscript in the same run. The summary at the end prints the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/TextLayout.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhonePhotoCache.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/TextPageProvider.h"

extern char** environ;

namespace {

using namespace quorlane;
namespace fs = std::filesystem;

constexpr gfx::Size kA4Points{595.276, 841.89};

// A selected printer of `dpi` with the default profile (12-point text).
struct SelectedPrinter {
  ScopedGlobals globals;
  explicit SelectedPrinter(int dpi) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setDpi(dpi);
    printer->setProfile(std::make_shared<HXProfile>());
    globals.get().currentPrinter = printer;
  }
};

// Inputs written once per run into a private folder.
struct Inputs {
  fs::path folder;
  fs::path vectorPdf;    // one page of curves, shapes and text
  fs::path tenPagePdf;   // ten such pages
  fs::path jpeg;         // 6000 x 4000
  fs::path jpegPdf;      // the JPEG on an A4 page, for the other renderers
  fs::path textPdf;      // the dense text page as the text provider lays it out
  std::vector<std::string> text;

  static const Inputs& get() {
    static Inputs inputs;
    return inputs;
  }

 private:
  Inputs() {
    char pattern[] = "/tmp/quorlane-bench-XXXXXX";
    folder = mkdtemp(pattern);
    vectorPdf = folder / "vector.pdf";
    tenPagePdf = folder / "ten.pdf";
    jpeg = folder / "photo.jpg";
    jpegPdf = folder / "photo.pdf";
    textPdf = folder / "text.pdf";
    writeVectorPdf(vectorPdf, 1);
    writeVectorPdf(tenPagePdf, 10);
    writeJpeg();
    writeText();
  }
  ~Inputs() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  static void drawVectorPage(gfx::GraphicsContext& context, int seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0, kA4Points.width), y(0, kA4Points.height), unit(0, 1);
    for (int i = 0; i < 1500; ++i) {
      gfx::Path path;
      path.moveTo({x(random), y(random)}).curveTo({x(random), y(random)}, {x(random), y(random)}, {x(random), y(random)});
      context.strokePath(path, {unit(random), unit(random), unit(random), 0.8}, 0.3 + unit(random));
    }
    for (int i = 0; i < 200; ++i)
      context.fillPath(gfx::Path().addEllipse({x(random), y(random), 40 * unit(random), 40 * unit(random)}),
                       {unit(random), unit(random), unit(random), 0.5});
    gfx::TextLayout caption("Vector test page: curves, shapes and text laid over each other.", gfx::Font::system(14));
    caption.setWidth(500);
    context.drawText(caption, {40, 40}, gfx::Color::black());
  }

  static void writeVectorPdf(const fs::path& path, int pages) {
    auto pdf = gfx::PdfContext::create(path);
    for (int page = 0; page < pages; ++page) {
      pdf->beginPage(kA4Points);
      drawVectorPage(*pdf, page + 1);
    }
    pdf->finish();
  }

  void writeJpeg() {
    gfx::Image photo = gfx::Image::create(6000, 4000);
    uint8_t* pixels = photo.mutableData();
    for (int row = 0; row < 4000; ++row) {
      auto* line = reinterpret_cast<uint32_t*>(pixels + size_t(row) * photo.stride());
      for (int col = 0; col < 6000; ++col) {
        const uint32_t r = (col * 255 / 6000) ^ (row & 31), g = (row * 255 / 4000), b = uint32_t(128 + 100 * std::sin(col * 0.01 + row * 0.02));
        line[col] = 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
      }
    }
    photo.markDirty();
    std::vector<uint8_t> bytes = gfx::JpegCodec::encode(photo, 90);
    std::ofstream(jpeg, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The same JPEG, embedded as it is, fitted to the width of an A4 page.
    auto pdf = gfx::PdfContext::create(jpegPdf);
    pdf->beginPage(kA4Points);
    cairo_surface_t* surface = photo.surface();
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, bytes.size(), std::free, copy);
    const double scale = kA4Points.width / 6000;
    pdf->drawImage(photo, {0, 0, 6000 * scale, 4000 * scale});
    pdf->finish();
  }

  void writeText() {
    const char* words[] = {"printer", "page", "margin", "paper", "quality", "resolution", "colour", "driver",
                           "network", "photo", "document", "tray", "orientation", "copies", "settings", "job"};
    std::mt19937 random(7);
    for (int p = 0; p < 400; ++p) {
      std::string paragraph;
      for (int w = 0; w < 60; ++w) paragraph += std::string(words[random() % 16]) + " ";
      text.push_back(paragraph);
    }
    // The first page as the provider draws it at 300 dpi, written as vectors.
    SelectedPrinter printer(300);
    TextPageProvider provider(text);
    provider.start();
    auto pdf = gfx::PdfContext::create(textPdf);
    pdf->beginPage(kA4Points);
    pdf->scale(72.0 / 300, 72.0 / 300);
    provider.preparePage(1, [] {});
    provider.drawPreparedPageInRect(*pdf, textRect(300));
    pdf->finish();
  }

 public:
  static gfx::Size pageSize(int dpi) { return {std::round(2100 * dpi / 254.0), std::round(2970 * dpi / 254.0)}; }
  // The printable rectangle with the default 20 mm margin.
  static gfx::Rect textRect(int dpi) {
    const double m = std::round(200 * dpi / 254.0);
    gfx::Size page = pageSize(dpi);
    return {m, m, page.width - 2 * m, page.height - 2 * m};
  }
};

// Peak resident memory since the last reset, in MiB.
double peakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
double currentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Renders one page of a provider the way the print manager does.
gfx::Image renderPage(PageProvider& provider, int64_t page, gfx::Size size, gfx::Rect rect) {
  auto context = gfx::BitmapContext::create(size);
  context->fillRect({0, 0, size.width, size.height}, gfx::Color::white());
  bool done = false;
  provider.preparePage(page, [&] {
    provider.drawPreparedPageInRect(*context, rect);
    done = true;
  });
  RunLoop::main().runUntil([&] { return done; });
  return context->image();
}

void reportMemory(benchmark::State& state, double before, int dpi) {
  const gfx::Size page = Inputs::pageSize(dpi);
  state.counters["peak_MiB_over_start"] = peakMiB() - before;
  state.counters["raster_MiB"] = page.width * page.height * 4 / (1 << 20);
}

gfx::Rect fullPage(int dpi) {
  const gfx::Size page = Inputs::pageSize(dpi);
  return {0, 0, page.width, page.height};
}

void BM_RenderVectorPdf(benchmark::State& state) {
  const int dpi = int(state.range(0));
  SelectedPrinter printer(dpi);
  PDFPageProvider provider(Inputs::get().vectorPdf);
  provider.setDeleteFileOnClose(false);
  provider.start();
  const double before = currentMiB();
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(renderPage(provider, 1, Inputs::pageSize(dpi), fullPage(dpi)));
  reportMemory(state, before, dpi);
}

void BM_RenderJpegPhoto(benchmark::State& state) {
  const int dpi = int(state.range(0));
  SelectedPrinter printer(dpi);
  // The photo is decoded for every page, as a library photo is.
  PhotoPageProvider provider(std::make_shared<PhonePhotoCache>(std::vector<fs::path>{Inputs::get().jpeg},
                                                               std::vector<int64_t>{0}));
  const double before = currentMiB();
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(renderPage(provider, 1, Inputs::pageSize(dpi), fullPage(dpi)));
  reportMemory(state, before, dpi);
}

void BM_RenderTextPage(benchmark::State& state) {
  const int dpi = int(state.range(0));
  SelectedPrinter printer(dpi);
  TextPageProvider provider(Inputs::get().text);
  // A pass counts the pages once; each page is then laid out and drawn.
  provider.start();
  const auto countStart = std::chrono::steady_clock::now();
  const int64_t pages = provider.pageCountInRect(Inputs::textRect(dpi));
  const double countMillis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - countStart).count();
  const double before = currentMiB();
  resetPeak();
  for (auto _ : state) benchmark::DoNotOptimize(renderPage(provider, 1, Inputs::pageSize(dpi), Inputs::textRect(dpi)));
  reportMemory(state, before, dpi);
  state.counters["pages"] = double(pages);
  state.counters["count_pages_ms"] = countMillis;
}

// A ten-page job renders one page at a time: its peak stays near one raster.
void BM_TenPageJobMemory(benchmark::State& state) {
  const int dpi = 300;
  ScopedGlobals globals;
  PDFPageProvider provider(Inputs::get().tenPagePdf);
  provider.setDeleteFileOnClose(false);
  provider.start();
  const double before = currentMiB();
  resetPeak();
  for (auto _ : state) {
    for (int64_t page = 1; page <= 10; ++page)
      benchmark::DoNotOptimize(renderPage(provider, page, Inputs::pageSize(dpi), fullPage(dpi)));
  }
  reportMemory(state, before, dpi);
}

// Another renderer as a child process writing raw pixels to /dev/null.
void runTool(benchmark::State& state, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t child;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the renderer");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the renderer failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

const fs::path& inputFor(const std::string& kind) {
  const Inputs& inputs = Inputs::get();
  return kind == "vector" ? inputs.vectorPdf : kind == "jpeg" ? inputs.jpegPdf : inputs.textPdf;
}

void BM_Pdftoppm(benchmark::State& state, std::string kind) {
  const std::string dpi = std::to_string(state.range(0));
  // pdftoppm writes OUTPUT-ROOT.ppm even for "-"; keep that file out of the work tree.
  const fs::path root = fs::temp_directory_path() / "quorlane-bench-pdftoppm";
  runTool(state, {"pdftoppm", "-r", dpi, "-f", "1", "-l", "1", "-singlefile", inputFor(kind).string(), root.string()});
  std::error_code ignored;
  fs::remove(root.string() + ".ppm", ignored);
}

void BM_Ghostscript(benchmark::State& state, std::string kind) {
  const std::string dpi = std::to_string(state.range(0));
  runTool(state, {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r" + dpi,
                  "-dFirstPage=1", "-dLastPage=1", "-o", "/dev/null", inputFor(kind).string()});
}

// Collects the times so that the summary can set them side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred) millis_[run.benchmark_name()] = run.GetAdjustedRealTime() * unitToMillis(run.time_unit);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRender one A4 page, ms (ratio: other renderer's time / ours; above 1 means we are faster)\n");
    std::printf("%-8s %5s %10s %10s %8s %10s %8s\n", "input", "dpi", "quorlane", "pdftoppm", "ratio", "gs", "ratio");
    const std::pair<const char*, const char*> inputs[] = {
        {"vector", "BM_RenderVectorPdf"}, {"jpeg", "BM_RenderJpegPhoto"}, {"text", "BM_RenderTextPage"}};
    for (auto [kind, ours] : inputs) {
      for (const char* dpi : {"300", "600"}) {
        const double own = find(std::string(ours) + "/" + dpi + "/");
        const double poppler = find(std::string("BM_Pdftoppm/") + kind + "/" + dpi + "/");
        const double gs = find(std::string("BM_Ghostscript/") + kind + "/" + dpi + "/");
        std::printf("%-8s %5s %10.1f %10.1f %8.2f %10.1f %8.2f\n", kind, dpi, own, poppler, poppler / own, gs,
                    gs / own);
      }
    }
  }

 private:
  static double unitToMillis(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-6;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kMillisecond: return 1;
      case benchmark::kSecond: return 1e3;
    }
    return 1;
  }
  double find(const std::string& prefix) const {
    for (auto& [name, ms] : millis_)
      if (name.rfind(prefix, 0) == 0 || name + "/" == prefix) return ms;
    return NAN;
  }
  std::map<std::string, double> millis_;
};

}  // namespace

BENCHMARK(BM_RenderVectorPdf)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderJpegPhoto)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTextPage)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TenPageJobMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Pdftoppm, vector, "vector")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Pdftoppm, jpeg, "jpeg")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Pdftoppm, text, "text")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Ghostscript, vector, "vector")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Ghostscript, jpeg, "jpeg")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Ghostscript, text, "text")->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
  quorlane::RunLoop::main();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

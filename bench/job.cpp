// Whole print jobs side by side with the tools a Linux user would otherwise
// run. A dense A4 PDF of 1, 10 or 100 pages goes through the real path in
// this process (document → page provider → print manager → raw sender →
// driver → a listener on loopback) and, in the same run, through a whole
// Ghostscript process writing the same printer language. One line per case:
//
//   job pdf-mono-300 10p: quorlane 0.081 s/page in-process, peak 61 MiB, 0.13 MB/page, 1.9 cores;
//     gs-ljet4 0.356 s/page whole process (its bare start-up 0.120 s), ratio 0.23, peak 24 MiB, 0.14 MB/page
//
// Quorlane's time runs from `print` to the last byte at the listener inside
// this process, so it holds no start-up (bench-startup measures that); its
// peak is this process's resident high-water mark over the job, its cores
// the CPU time over the job's time. Ghostscript's time and peak are those of
// its whole process, whose bare start-up each line names. Beside the jobs,
// the same pages go through our rendering and pdftoppm, and our dithering
// and netpbm's; a tool that is not installed is reported as skipped. At the
// end the cases stand side by side in one table. `make bench-job` prints only
// these lines; QUORLANE_BENCH_JOB_PAGES (default "1,10,100") picks the page
// counts.

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "integration/support/RawJobListener.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/ProviderTestSupport.h"
#include "printing/raster/DitheringImageConverter.h"

extern char** environ;

namespace quorlane {
namespace {

namespace fs = std::filesystem;

enum class Driver { PclMono, PclColor, GutenprintPcl };

struct JobCase {
  const char* name;
  Driver driver;
  int dpi;
  std::vector<const char*> gsDevices;  // the same language from Ghostscript
};

const JobCase kCases[] = {
    {"pdf-mono-300", Driver::PclMono, 300, {"ljet4"}},
    {"pdf-mono-600", Driver::PclMono, 600, {"ljet4"}},
    {"pdf-color-300", Driver::PclColor, 300, {"cljet5", "pxlcolor"}},
    {"pdf-gutenprint-300", Driver::GutenprintPcl, 300, {"ljet4"}},
};

// The table printed at the end: one row per case, our figure beside theirs.
struct TableRow {
  std::string name, ours, theirs;
};
std::vector<TableRow>& table() {
  static std::vector<TableRow> rows;
  return rows;
}
std::string format(const char* pattern, auto... values) {
  char text[320];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}
// A line of the run, on the error stream that `make bench-job` keeps.
void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Office-like pages: a heading, 60 lines of text, a grey ramp, a colour block
// and rules; every page a little different.
fs::path densePdf(int pages) {
  static std::map<int, fs::path> made;
  if (auto found = made.find(pages); found != made.end()) return found->second;
  const auto path = fs::temp_directory_path() / ("quorlane-bench-job-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(pages) + ".pdf");
  cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 595.28, 841.89);
  cairo_t* cr = cairo_create(pdf);
  for (int page = 0; page < pages; ++page) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 56, 70);
    cairo_show_text(cr, ("Quarterly report, page " + std::to_string(page + 1)).c_str());
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9);
    for (int line = 0; line < 40; ++line) {
      cairo_move_to(cr, 56, 95 + line * 11);
      cairo_show_text(cr, "The quick brown fox jumps over the lazy dog while the printer keeps its margins 0123456789.");
    }
    cairo_pattern_t* ramp = cairo_pattern_create_linear(56, 0, 539, 0);
    cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(ramp, 1, 0, 0, 0);
    cairo_set_source(cr, ramp);
    cairo_rectangle(cr, 56, 545, 483, 30);
    cairo_fill(cr);
    cairo_pattern_destroy(ramp);
    cairo_set_source_rgb(cr, 0.2 + 0.05 * (page % 10), 0.5, 0.8);
    cairo_rectangle(cr, 120, 590, 354, 120);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.5);
    for (int rule = 0; rule < 20; ++rule) {
      cairo_move_to(cr, 56, 720 + rule * 4);
      cairo_line_to(cr, 539 - rule * 7, 720 + rule * 4 + (page % 3));
      cairo_stroke(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(pdf);
  made.emplace(pages, path);
  return path;
}

// The resident high-water mark of a process (of its memory since it last
// started a program, or since the last reset), in KiB; 0 once it is gone.
long residentPeakKiB(const std::string& pid = "self") {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Run {
  double seconds = 0;
  size_t bytes = 0;
  long peakKiB = 0;
  double cores = 0;  // CPU time over wall time
  bool ok = false;
};

// CPU seconds this process has used, all its threads.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Run runQuorlane(const JobCase& c, const fs::path& pdf) {
  RunLoop::main();
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  registerPrintServices();
  auto delegate = std::make_shared<AppDelegate>();
  ModalPresenter::setShared(delegate);
  driver.setRootViewController(std::make_shared<ui::ViewController>());
  auto manager = std::make_shared<PrintManager>();
  globals().printManager = manager;
  test::RawJobListener listener(false);  // its bytes would count towards the peak

  auto hplip = std::make_shared<Hplip>();  // the registry holds libraries weakly
  auto gutenprint = std::make_shared<Gutenprint>();
  std::string driverName;
  std::shared_ptr<HXDriverLibrary> library;
  switch (c.driver) {
    case Driver::PclMono: driverName = HplipDriverStrings::kPcl5e; library = hplip; break;
    case Driver::PclColor: driverName = HplipDriverStrings::kPcl5c; library = hplip; break;
    case Driver::GutenprintPcl:
      driverName = HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "pcl-g_5e", "Generic PCL 5e");
      library = gutenprint;
      break;
  }
  HXDriverLibrary::registerLibrary(HXPrinter::driverLibrary(driverName), library);
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setProtocol("_pdl-datastream._tcp.");
  printer->setAddress(listener.address());
  printer->setTitle("Bench printer");
  printer->setOnline(true);
  printer->setProfile(std::make_shared<HXProfile>());
  printer->setDriver(driverName);
  printer->profile()->setDriver(driverName);
  if (!library->setDriverDetails(*printer)) return {};
  printer->setDpi(c.dpi);
  printer->profile()->setColor(c.driver == Driver::PclColor ? 2 : 1);
  globals().currentPrinter = printer;

  auto provider = std::make_shared<PDFPageProvider>(pdf);
  manager->setPageProvider(provider);
  manager->recalcPage();
  resetResidentPeak();
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  manager->printWithoutPreview(nullptr);
  const auto deadline = start + std::chrono::minutes(10);
  while (!listener.done() && std::chrono::steady_clock::now() < deadline) {
    RunLoop::main().runUntil([&] { return listener.done(); }, std::chrono::milliseconds(50));
  }
  Run run;
  run.ok = listener.done() && listener.count() > 0;
  run.seconds = std::chrono::duration<double>(listener.closed() - start).count();
  run.bytes = listener.count();
  run.peakKiB = residentPeakKiB();
  run.cores = run.seconds > 0 ? (cpuSeconds() - cpuBefore) / run.seconds : 0;
  // The final status stays on screen a while; let the job end.
  RunLoop::main().runUntil([&] { return !manager->isPrinting(); }, std::chrono::seconds(10));
  return run;
}

// A whole program: its time, and its peak read while it runs (what wait4
// reports would include this process, which the program started from). Its
// standard output goes to `output`.
Run runProcess(const std::vector<std::string>& argv, const fs::path& output = "/dev/null") {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  Run run;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0) return {};
    run.peakKiB = std::max(run.peakKiB, residentPeakKiB(std::to_string(pid)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Whether `program` is on the PATH.
bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// What a whole program of `argv` costs before it does any work: the median
// of a few runs that only start and end.
double bareStartup(const std::vector<std::string>& argv) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const Run run = runProcess(argv);
    if (run.ok) times.push_back(run.seconds);
  }
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
double ghostscriptStartup() {
  static const double seconds = bareStartup({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-c", "quit"});
  return seconds;
}

Run runGhostscript(const JobCase& c, const char* device, const fs::path& pdf) {
  const auto out = fs::temp_directory_path() / ("quorlane-bench-job-" + std::to_string(::getpid()) + ".prn");
  Run run = runProcess({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", std::string("-sDEVICE=") + device,
                        "-r" + std::to_string(c.dpi), "-sOutputFile=" + out.string(), pdf.string()});
  std::error_code error;
  run.bytes = fs::file_size(out, error);
  if (error) run.ok = false;
  fs::remove(out, error);
  return run;
}

void BM_Job(benchmark::State& state, const JobCase& c) {
  const int pages = int(state.range(0));
  const fs::path pdf = densePdf(pages);
  const bool haveGs = installed("gs");
  Run ours;
  std::vector<Run> theirs(c.gsDevices.size());
  for (auto _ : state) {
    ours = runQuorlane(c, pdf);
    for (size_t i = 0; haveGs && i < c.gsDevices.size(); ++i) theirs[i] = runGhostscript(c, c.gsDevices[i], pdf);
  }
  if (!ours.ok) {
    state.SkipWithError("the job did not reach the listener");
    return;
  }
  const double perPage = ours.seconds / pages, mb = 1e6;
  const double ourMb = double(ours.bytes) / pages / mb;
  std::string line = format("job %s %dp: quorlane %.3f s/page in-process, peak %ld MiB, %.2f MB/page, %.1f cores",
                            c.name, pages, perPage, ours.peakKiB / 1024, ourMb, ours.cores);
  std::string versus;
  for (size_t i = 0; i < c.gsDevices.size(); ++i) {
    const Run& gs = theirs[i];
    if (!gs.ok) {
      line += format("; gs-%s %s", c.gsDevices[i], haveGs ? "failed" : "skipped (gs not installed)");
      continue;
    }
    line += format("; gs-%s %.3f s/page whole process (its bare start-up %.3f s), ratio %.2f, peak %ld MiB, "
                   "%.2f MB/page",
                   c.gsDevices[i], gs.seconds / pages, ghostscriptStartup(), ours.seconds / gs.seconds,
                   gs.peakKiB / 1024, double(gs.bytes) / pages / mb);
    versus += format("%sgs-%s %.3f s/page, %.2f MB", versus.empty() ? "" : "; ", c.gsDevices[i], gs.seconds / pages,
                     double(gs.bytes) / pages / mb);
    if (i == 0) state.counters["ratio"] = ours.seconds / gs.seconds;
  }
  say(line);
  table().push_back({format("%s %dp", c.name, pages),
                     format("%.3f s/page, %.2f MB, %ld MiB, %.1f cores", perPage, ourMb, ours.peakKiB / 1024, ours.cores),
                     versus.empty() ? "not run" : versus});
  state.counters["s_per_page"] = perPage;
  state.counters["peak_MiB"] = double(ours.peakKiB) / 1024;
  state.counters["cores"] = ours.cores;
}

// A4 at `dpi`, in pixels, and the provider's pages of `pdf` rendered onto it.
gfx::Size a4Pixels(int dpi) { return {std::round(2100 * dpi / 254.0), std::round(2970 * dpi / 254.0)}; }
std::vector<gfx::Image> renderFixture(const fs::path& pdf, int dpi) {
  test::SelectedPrinter printer(dpi);
  PDFPageProvider provider(pdf);
  provider.setDeleteFileOnClose(false);
  const gfx::Size size = a4Pixels(dpi);
  return test::renderAll(provider, size, {0, 0, size.width, size.height});
}

template <typename Work>
double medianSeconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
double medianOfProcess(int runs, const std::vector<std::string>& argv, bool* ok) {
  *ok = true;
  return medianSeconds(runs, [&] { *ok = runProcess(argv).ok && *ok; });
}

// The fixture's pages at 300 dpi: our provider's rendering in this process
// beside pdftoppm's whole process, which also writes its pages out as PPM.
void BM_Render(benchmark::State& state) {
  const int pages = 10, dpi = 300;
  const fs::path pdf = densePdf(pages);
  double ours = 0, theirs = 0;
  bool ok = false;
  const fs::path root = fs::temp_directory_path() / ("quorlane-bench-job-ppm-" + std::to_string(::getpid()));
  for (auto _ : state) {
    ours = medianSeconds(3, [&] { benchmark::DoNotOptimize(renderFixture(pdf, dpi)); });
    if (installed("pdftoppm")) theirs = medianOfProcess(3, {"pdftoppm", "-r", "300", pdf.string(), root.string()}, &ok);
  }
  for (int page = 1; page <= pages; ++page) {
    std::error_code ignored;
    fs::remove(format("%s-%02d.ppm", root.c_str(), page), ignored);
  }
  std::string line = format("render pdf-300 %dp: quorlane %.3f s/page in-process", pages, ours / pages);
  line += ok ? format("; pdftoppm %.3f s/page whole process writing PPM files, ratio %.2f", theirs / pages, ours / theirs)
             : std::string("; pdftoppm skipped (not installed or failed)");
  say(line);
  table().push_back({"render pdf 300 dpi", format("%.3f s/page", ours / pages),
                     ok ? format("pdftoppm %.3f s/page", theirs / pages) : "skipped"});
  state.counters["s_per_page"] = ours / pages;
}

// The page as an 8-bit grey PGM file for netpbm.
void writePgm(const gfx::Image& page, const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << page.width() << " " << page.height() << "\n255\n";
  std::vector<char> row(size_t(page.width()));
  for (int y = 0; y < page.height(); ++y) {
    const uint8_t* pixel = page.data() + size_t(y) * page.stride();
    for (int x = 0; x < page.width(); ++x, pixel += 4) {
      row[size_t(x)] = char((pixel[2] * 77 + pixel[1] * 150 + pixel[0] * 29) >> 8);  // B, G, R in memory
    }
    out.write(row.data(), std::streamsize(row.size()));
  }
}

// One A4 page at 300 dpi (the fixture's first) to one bit per pixel: our
// error diffusion in this process beside netpbm's Floyd-Steinberg as a whole
// process, which also reads the page from a file.
void BM_Dither(benchmark::State& state) {
  const gfx::Image page = renderFixture(densePdf(1), 300).front();
  const fs::path pgm = fs::temp_directory_path() / ("quorlane-bench-job-" + std::to_string(::getpid()) + ".pgm");
  writePgm(page, pgm);
  DitheringImageConverter converter;
  double ours = 0, theirs = 0;
  bool ok = false;
  for (auto _ : state) {
    ours = medianSeconds(5, [&] { benchmark::DoNotOptimize(converter.imageByConvertingToBlackAndWhite(page)); });
    if (installed("pamditherbw")) theirs = medianOfProcess(3, {"pamditherbw", "-floyd", pgm.string()}, &ok);
  }
  std::error_code ignored;
  fs::remove(pgm, ignored);
  std::string line = format("dither a4-300: quorlane %.3f s in-process", ours);
  line += ok ? format("; netpbm pamditherbw -floyd %.3f s whole process, ratio %.2f", theirs, ours / theirs)
             : std::string("; netpbm skipped (pamditherbw not installed or failed)");
  say(line);
  table().push_back({"1-bit dithering, A4 300 dpi", format("%.3f s", ours),
                     ok ? format("netpbm Floyd-Steinberg %.3f s", theirs) : "skipped"});
  state.counters["seconds"] = ours;
}

std::vector<int64_t> pageCounts() {
  std::vector<int64_t> counts;
  const char* text = std::getenv("QUORLANE_BENCH_JOB_PAGES");
  std::stringstream list(text && *text ? text : "1,10,100");
  for (std::string item; std::getline(list, item, ',');) {
    if (const int64_t n = std::atoll(item.c_str()); n > 0) counts.push_back(n);
  }
  return counts;
}

const bool registered = [] {
  for (const JobCase& c : kCases) {
    auto* bench = benchmark::RegisterBenchmark((std::string("BM_Job/") + c.name).c_str(), BM_Job, c);
    for (int64_t pages : pageCounts()) bench->Arg(pages);
    bench->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("BM_Render/pdf-300", BM_Render)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Dither/a4-300", BM_Dither)->Iterations(1)->Unit(benchmark::kMillisecond);
  return true;
}();

void printTable() {
  size_t width = 4;
  for (const TableRow& row : table()) width = std::max(width, row.name.size());
  say("\ncase" + std::string(width - 4, ' ') + " | quorlane (in-process) | Ghostscript / Linux tools (whole process)");
  for (const TableRow& row : table()) {
    say(row.name + std::string(width - row.name.size(), ' ') + " | " + row.ours + " | " + row.theirs);
  }
  say("(rows handed to the drivers: bench-raster; start-up to the first screen: bench-startup)");
}

}  // namespace
}  // namespace quorlane

int main(int argc, char** argv) {
  quorlane::RunLoop::main();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quorlane::printTable();
  return 0;
}

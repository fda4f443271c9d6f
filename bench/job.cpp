// Whole print jobs side by side with the tools a Linux user would otherwise
// run. A dense A4 PDF of 1, 10 or 100 pages goes through the real path in
// this process (document → page provider → print manager → raw sender →
// driver → a listener on loopback) and, in the same run, through a whole
// Ghostscript process writing the same printer language. One line per case:
//
//   job pdf-mono-300 10p: quorlane 0.081 s/page, gs-ljet4 0.356 s/page, ratio 0.23, peak 61 MiB
//
// Quorlane's time runs from `print` to the last byte at the listener; its
// peak is this process's resident high-water mark over the job. Ghostscript's
// time and peak are those of its whole process. `make bench-job` prints only
// these lines; QUORLANE_BENCH_JOB_PAGES (default "1,10,100") picks the page
// counts.

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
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
#include "app/Globals.h"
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

extern char** environ;

namespace quorlane {
namespace {

namespace fs = std::filesystem;

enum class Driver { PclMono, PclColor, GutenprintPcl };

struct JobCase {
  const char* name;
  Driver driver;
  int dpi;
  const char* gsDevice;
};

const JobCase kCases[] = {
    {"pdf-mono-300", Driver::PclMono, 300, "ljet4"},
    {"pdf-mono-600", Driver::PclMono, 600, "ljet4"},
    {"pdf-color-300", Driver::PclColor, 300, "cljet5"},
    {"pdf-gutenprint-300", Driver::GutenprintPcl, 300, "ljet4"},
};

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
  bool ok = false;
};

Run runQuorlane(const JobCase& c, const fs::path& pdf) {
  RunLoop::main();
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  globals().appDelegate = std::make_shared<AppDelegate>();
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
  // The final status stays on screen a while; let the job end.
  RunLoop::main().runUntil([&] { return !manager->isPrinting(); }, std::chrono::seconds(10));
  return run;
}

// A whole program: its time, and its peak read while it runs (what wait4
// reports would include this process, which the program started from).
Run runProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return {};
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

Run runGhostscript(const JobCase& c, const fs::path& pdf) {
  const auto out = fs::temp_directory_path() / ("quorlane-bench-job-" + std::to_string(::getpid()) + ".prn");
  Run run = runProcess({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", std::string("-sDEVICE=") + c.gsDevice,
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
  Run ours, theirs;
  for (auto _ : state) {
    ours = runQuorlane(c, pdf);
    theirs = runGhostscript(c, pdf);
  }
  if (!ours.ok) {
    state.SkipWithError("the job did not reach the listener");
    return;
  }
  const double perPage = ours.seconds / pages, mb = 1e6;
  char line[320];
  if (theirs.ok) {
    std::snprintf(line, sizeof line,
                  "job %s %dp: quorlane %.3f s/page, gs-%s %.3f s/page, ratio %.2f, peak %ld MiB (gs %ld MiB), "
                  "%.2f MB/page (gs %.2f MB/page)",
                  c.name, pages, perPage, c.gsDevice, theirs.seconds / pages, ours.seconds / theirs.seconds,
                  ours.peakKiB / 1024, theirs.peakKiB / 1024, double(ours.bytes) / pages / mb,
                  double(theirs.bytes) / pages / mb);
  } else {
    std::snprintf(line, sizeof line, "job %s %dp: quorlane %.3f s/page, gs-%s not run, peak %ld MiB, %.2f MB/page",
                  c.name, pages, perPage, c.gsDevice, ours.peakKiB / 1024, double(ours.bytes) / pages / mb);
  }
  std::fprintf(stderr, "%s\n", line);
  state.counters["s_per_page"] = perPage;
  state.counters["peak_MiB"] = double(ours.peakKiB) / 1024;
  if (theirs.ok) state.counters["ratio"] = ours.seconds / theirs.seconds;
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
  return true;
}();

}  // namespace
}  // namespace quorlane

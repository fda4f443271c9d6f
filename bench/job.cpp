// Whole print jobs side by side with the tools a Linux user would otherwise
// run. Two A4 documents of 1, 10 or 100 pages: the dense one (a heading,
// text, a photo, a grey ramp, a colour fill and rules on every page, every
// page a little different) and a light one (a heading and a few lines). They
// go through the real path in this process, from the Print tap (document →
// page provider → print manager → raw sender → driver → a listener on
// loopback), and, in the same run, through a whole Ghostscript process
// writing the same printer language. One line per case:
//
//   job tap dense-mono-300 10p: quorlane 0.048 s/page, gs-ljet4 0.41 s/page, ratio 0.12, peak 140 MiB, cores 4.1
//
// "tap" times run from `print` to the last byte at the listener inside this
// process, so they hold no start-up; the peak is this process's resident
// high-water mark over the job, the cores its CPU time over the job's time.
// Ghostscript's figures are those of its whole process; its bare start-up is
// measured once per case and named on the line. "whole" runs a whole
// `quorlane --headless --script` process with a stored raw printer, from its
// launch to the last byte at the listener. The Gutenprint case also runs
// the CUPS chain (pdftopdf | gstoraster | rastertogutenprint) of a queue of
// the same model. Beside them: an Epson page (ESC/P-R) against its CUPS chain,
// whose filter asks a cupsd of our own on loopback for its PPD, a 24 MP
// photo to an A4 page against vipsthumbnail, our rendering against pdftoppm
// and our dithering against netpbm; a tool that is not installed is reported
// as skipped. At the end the cases stand side by side in one table, and the
// generated files are removed. `make bench-job` prints only these lines;
// QUORLANE_BENCH_JOB_PAGES (default "1,10,100") picks the page counts;
// QUORLANE_BENCH_WHOLE_LOG=FILE keeps the log of the whole process.

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
#include "core/settings/Settings.h"
#include "integration/support/RawJobListener.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/ProviderTestSupport.h"
#include "printing/providers/SinglePhotoCache.h"
#include "printing/raster/DitheringImageConverter.h"
#include "support/InProcessApp.h"

extern char** environ;

namespace quorlane {
namespace {

namespace fs = std::filesystem;

enum class Fixture { Dense, Light };
enum class Driver { PclMono, PclColor, GutenprintPcl, Epson };

struct JobCase {
  const char* name;
  Fixture fixture;
  Driver driver;
  int dpi;
  std::vector<const char*> gsDevices;  // the same language from Ghostscript
};

const JobCase kCases[] = {
    {"dense-mono-300", Fixture::Dense, Driver::PclMono, 300, {"ljet4"}},
    {"dense-mono-600", Fixture::Dense, Driver::PclMono, 600, {"ljet4"}},
    {"dense-color-300", Fixture::Dense, Driver::PclColor, 300, {"cljet5", "pxlcolor"}},
    {"dense-gutenprint-300", Fixture::Dense, Driver::GutenprintPcl, 300, {"ljet4"}},
    {"light-mono-300", Fixture::Light, Driver::PclMono, 300, {"ljet4"}},
};

// An Epson model whose kit raster is 300 dpi, and the PPD of its nearest
// sibling the CUPS ESC/P-R driver knows.
constexpr const char* kEpsonModel = "WorkForce Pro WF-4740";
constexpr const char* kEscprPpd =
    "escpr:0/cups/model/epson-inkjet-printer-escpr/Epson-WF-4640_Series-epson-escpr-en.ppd";

// The table printed at the end: one row per case, our figure beside theirs.
struct TableRow {
  std::string name, ours, theirs;
};
std::vector<TableRow>& table() {
  static std::vector<TableRow> rows;
  return rows;
}
std::string format(const char* pattern, auto... values) {
  char text[400];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}
// A line of the run, on the error stream that `make bench-job` keeps.
void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Every file the run makes, in one folder removed at the end.
const fs::path& runFolder() {
  static const fs::path folder = [] {
    const auto path = fs::temp_directory_path() / ("quorlane-bench-job-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}
void removeRunFolder() {
  std::error_code ignored;
  fs::remove_all(runFolder(), ignored);
}

// A photo-like picture: smooth colour fields with fine grain, as a camera
// gives them.
gfx::Image photoImage(int width, int height) {
  gfx::Image image = gfx::Image::create(width, height);
  uint8_t* pixels = image.mutableData();
  uint32_t noise = 2463534242u;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(image.stride()));
    const double v = double(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width;
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const int grain = int(noise & 15) - 8;
      auto channel = [&](double value) { return uint32_t(std::clamp(int(value * 255) + grain, 0, 255)); };
      const uint32_t r = channel(0.5 + 0.45 * std::sin(6 * u + 2 * v));
      const uint32_t g = channel(0.4 + 0.35 * std::cos(5 * v - 3 * u));
      const uint32_t b = channel(0.6 * (1 - v) + 0.3 * u);
      row[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  image.markDirty();
  return image;
}

// The document's pages: a heading and text on every page; the dense ones
// add a photo, a grey ramp, a colour fill and rules.
fs::path documentPdf(Fixture fixture, int pages) {
  static std::map<std::pair<Fixture, int>, fs::path> made;
  if (auto found = made.find({fixture, pages}); found != made.end()) return found->second;
  const bool dense = fixture == Fixture::Dense;
  const auto path = runFolder() / format("%s-%d.pdf", dense ? "dense" : "light", pages);
  static const gfx::Image photo = photoImage(900, 600);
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
    for (int line = 0; line < (dense ? 26 : 6); ++line) {
      cairo_move_to(cr, 56, 95 + line * 11);
      cairo_show_text(cr, "The quick brown fox jumps over the lazy dog while the printer keeps its margins 0123456789.");
    }
    if (dense) {
      cairo_save(cr);
      cairo_translate(cr, 56 + 4 * (page % 5), 385);
      cairo_scale(cr, 240.0 / photo.width(), 150.0 / photo.height());
      cairo_set_source_surface(cr, photo.surface(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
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
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(pdf);
  made.emplace(std::pair{fixture, pages}, path);
  return path;
}

// A 24-megapixel camera picture as a JPEG file.
const fs::path& photoJpeg() {
  static const fs::path path = [] {
    const auto file = runFolder() / "photo-24mp.jpg";
    const auto bytes = gfx::JpegCodec::encode(photoImage(6000, 4000), 90);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
  }();
  return path;
}

// A field of /proc/PID/status in KiB; 0 once the process is gone.
long statusKiB(const std::string& pid, const std::string& field) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return 0;
}
// The resident high-water mark of a process (of its memory since it last
// started a program, or since the last reset), in KiB.
long residentPeakKiB(const std::string& pid = "self") { return statusKiB(pid, "VmHWM:"); }
// What a process and all its descendants hold resident now, in KiB: a
// pipeline's programs together.
long treeResidentKiB(const std::string& pid) {
  long total = statusKiB(pid, "VmRSS:");
  std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
  for (std::string child; children >> child;) total += treeResidentKiB(child);
  return total;
}
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Run {
  double seconds = 0;
  size_t bytes = 0;
  long peakKiB = 0;
  double cores = 0;  // CPU time over wall time
  bool ok = false;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// CPU seconds this process has used, all its threads.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The driver libraries, alive for the whole run: the registry holds them weakly.
struct Drivers {
  std::shared_ptr<Hplip> hplip = std::make_shared<Hplip>();
  std::shared_ptr<Gutenprint> gutenprint = std::make_shared<Gutenprint>();
  std::shared_ptr<Epson> epson = std::make_shared<Epson>();
};
Drivers& drivers() {
  static Drivers shared;
  return shared;
}

// A raw printer at `address` with the driver of `driver`, its details from
// the driver, on A4, printing in colour or monochrome as the case says; null when
// the driver refuses it.
std::shared_ptr<HXPrinter> benchPrinter(Driver driver, int dpi, const std::string& address) {
  std::string driverName;
  std::shared_ptr<HXDriverLibrary> library;
  switch (driver) {
    case Driver::PclMono: driverName = HplipDriverStrings::kPcl5e; library = drivers().hplip; break;
    case Driver::PclColor: driverName = HplipDriverStrings::kPcl5c; library = drivers().hplip; break;
    case Driver::GutenprintPcl:
      driverName = HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "pcl-g_5e", "Generic PCL 5e");
      library = drivers().gutenprint;
      break;
    case Driver::Epson:
      driverName = HXPrinter::composeDriver(HXPrinter::kLibraryEpson, kEpsonModel, std::string("Epson ") + kEpsonModel);
      library = drivers().epson;
      break;
  }
  HXDriverLibrary::registerLibrary(HXPrinter::driverLibrary(driverName), library);
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setProtocol("_pdl-datastream._tcp.");
  printer->setAddress(address);
  printer->setPublicId(address + "/(null)");
  printer->setTitle("Bench printer");
  printer->setOnline(true);
  printer->setProfile(std::make_shared<HXProfile>());
  printer->setDriver(driverName);
  printer->profile()->setDriver(driverName);
  if (!library->setDriverDetails(*printer)) return nullptr;
  // The user's paper: A4, as the documents are.
  for (const auto& paper : printer->papers()) {
    if (paper->title() == "A4") printer->profile()->setPaper(paper);
  }
  if (driver != Driver::Epson) printer->setDpi(dpi);
  printer->profile()->setColor(driver == Driver::PclColor || driver == Driver::Epson ? 2 : 1);
  return printer;
}

// One job from the Print tap to the last byte at a listener, in this process.
// `profile` adjusts the printer's choices before the page is laid out.
Run runInProcess(Driver driver, int dpi, const std::function<std::shared_ptr<PageProvider>()>& makeProvider,
                 const std::function<void(HXProfile&)>& profile = {}) {
  RunLoop::main();
  test::InProcessApp app;
  auto& manager = app.manager;
  test::RawJobListener listener(false);  // its bytes would count towards the peak
  auto printer = benchPrinter(driver, dpi, listener.address());
  if (!printer) return {};
  if (profile) profile(*printer->profile());
  globals().currentPrinter = printer;

  resetResidentPeak();
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const auto provider = makeProvider();  // the manager holds it weakly
  manager->setPageProvider(provider);
  manager->recalcPage();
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

std::function<std::shared_ptr<PageProvider>()> pdfProvider(const fs::path& pdf) {
  return [pdf] {
    auto provider = std::make_shared<PDFPageProvider>(pdf);
    provider->setDeleteFileOnClose(false);
    return provider;
  };
}

// A whole program: its time, its peak read while it runs (its own
// high-water mark, or what it and the programs it started hold together,
// whichever is more; what wait4 reports would include this process, which
// the program started from) and
// its CPU time over its time. Its standard output goes to `output`, its log
// nowhere; `until`,
// when given, says when the work is done (polled), else the exit does.
Run runProcess(const std::vector<std::string>& argv, const fs::path& output = "/dev/null",
               const std::vector<std::string>& environment = {},
               const std::function<std::optional<std::chrono::steady_clock::time_point>()>& until = {},
               const fs::path& errors = "/dev/null") {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> variables = environment;
  for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
  std::vector<char*> env;
  for (auto& variable : variables) env.push_back(variable.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  Run run;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) break;
    if (ended < 0) return {};
    run.peakKiB = std::max({run.peakKiB, residentPeakKiB(std::to_string(pid)), treeResidentKiB(std::to_string(pid))});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto end = until ? until() : std::optional(std::chrono::steady_clock::now());
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && end;
  run.seconds = std::chrono::duration<double>(end.value_or(std::chrono::steady_clock::now()) - start).count();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cores = wall > 0 ? (seconds(usage.ru_utime) + seconds(usage.ru_stime)) / wall : 0;
  return run;
}

// Whether `program` is on the PATH (or, with a slash, is that file).
bool installed(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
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
  return bareStartup({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-c", "quit"});
}

Run runGhostscript(const char* device, int dpi, const fs::path& pdf) {
  const auto out = runFolder() / "gs.prn";
  Run run = runProcess({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", std::string("-sDEVICE=") + device,
                        "-r" + std::to_string(dpi), "-sOutputFile=" + out.string(), pdf.string()});
  std::error_code error;
  run.bytes = fs::file_size(out, error);
  if (error) run.ok = false;
  fs::remove(out, error);
  return run;
}

// "0.048 s/page" for several pages, "0.41 s" for one.
std::string timeText(double seconds, int pages) {
  return pages > 1 ? format("%.3f s/page", seconds / pages) : format("%.3f s", seconds);
}

// One line and one table row: our run beside the others' (a null name is a
// tool not run, with the reason in `why`).
struct Other {
  std::string name;
  Run run;
  std::string why;
};
void report(const std::string& title, int pages, const Run& ours, const std::vector<Other>& others,
            const std::string& note = {}) {
  std::string line = format("job %s %dp: quorlane %s", title.c_str(), pages, timeText(ours.seconds, pages).c_str());
  std::string versus;
  for (const Other& other : others) {
    if (!other.run.ok) {
      line += format(", %s %s", other.name.c_str(), other.why.c_str());
      continue;
    }
    line += format(", %s %s, ratio %.2f", other.name.c_str(), timeText(other.run.seconds, pages).c_str(),
                   ours.seconds / other.run.seconds);
    versus += format("%s%s %s, %ld MiB", versus.empty() ? "" : "; ", other.name.c_str(),
                     timeText(other.run.seconds, pages).c_str(), other.run.peakKiB / 1024);
  }
  line += format(", peak %ld MiB, cores %.1f, %.2f MB/page", ours.peakKiB / 1024, ours.cores,
                 double(ours.bytes) / pages / 1e6);
  if (!note.empty()) line += ", " + note;
  say(line);
  table().push_back({format("%s %dp", title.c_str(), pages),
                     format("%s, %ld MiB, %.1f cores", timeText(ours.seconds, pages).c_str(), ours.peakKiB / 1024,
                            ours.cores),
                     versus.empty() ? "not run" : versus});
}

// The CUPS filter chain a Linux print queue runs for `pdf`: pdftopdf, then
// gstoraster, then the printer's raster filter, each reading the PPD that
// `driver` (a CUPS driver program) makes for `ppdUri`, and each called by the
// queue's name "bench" as cupsd calls them. `environment` adds what a filter
// needs besides (the server that holds the queue).
constexpr const char* kCupsFilters = "/usr/lib/cups/filter/";
constexpr const char* kCupsDrivers = "/usr/lib/cups/driver/";
fs::path cupsPpd(const std::string& driver, const std::string& ppdUri) {
  const fs::path ppd = runFolder() / (driver + ".ppd");
  if (!fs::exists(ppd)) runProcess({kCupsDrivers + driver, "cat", ppdUri}, ppd);
  return ppd;
}
Other runCupsChain(const std::string& driver, const std::string& ppdUri, const std::string& rasterFilter,
                   const std::string& options, const fs::path& pdf, std::vector<std::string> environment = {}) {
  const std::string filters = kCupsFilters;
  for (const std::string& program : {kCupsDrivers + driver, filters + "pdftopdf", filters + "gstoraster",
                                     filters + rasterFilter}) {
    if (!installed(program)) return {"chain", {}, "skipped (" + program + " not installed)"};
  }
  environment.push_back("PPD=" + cupsPpd(driver, ppdUri).string());
  // What the filters leave behind goes with the run folder.
  environment.push_back("TMPDIR=" + runFolder().string());
  const fs::path out = runFolder() / "chain.prn";
  Run run = runProcess({"bash", "-c",
                        "exec -a bench \"$0\"pdftopdf 1 bench bench 1 \"$1\" \"$2\" | "
                        "exec -a bench \"$0\"gstoraster 1 bench bench 1 \"$1\" | "
                        "exec -a bench \"$0$3\" 1 bench bench 1 \"$1\"",
                        filters, options, pdf.string(), rasterFilter},
                       out, environment);
  std::error_code error;
  run.bytes = fs::file_size(out, error);
  if (error || run.bytes == 0) run.ok = false;
  fs::remove(out, error);
  return {"chain", run, "failed"};
}

// A cupsd of our own on a free loopback port with the queue "bench" for a
// PPD: the ESC/P-R filter asks the server for its queue's PPD and reads no
// other. Its files live in the run folder; it ends with the object.
class PrivateCupsd {
 public:
  explicit PrivateCupsd(const fs::path& ppd) {
    if (!installed("/usr/sbin/cupsd") || !installed("lpadmin")) return;
    const fs::path root = runFolder() / "cupsd";
    for (const char* folder : {"spool", "cache", "state", "tmp"}) fs::create_directories(root / folder);
    server_ = format("127.0.0.1:%d", freeLoopbackPort());
    std::ofstream(root / "cupsd.conf") << "Listen " << server_ << "\nLogLevel warn\nDefaultAuthType None\n"
                                       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    std::ofstream(root / "cups-files.conf")
        << "ServerRoot " << root.string() << "\nRequestRoot " << (root / "spool").string() << "\nCacheDir "
        << (root / "cache").string() << "\nStateDir " << (root / "state").string() << "\nTempDir "
        << (root / "tmp").string() << "\nErrorLog " << (root / "error_log").string()
        << "\nAccessLog /dev/null\nPageLog /dev/null\nFileDevice Yes\n";
    std::vector<std::string> argv = {"/usr/sbin/cupsd", "-f", "-c", (root / "cupsd.conf").string(),
                                     "-s", (root / "cups-files.conf").string()};
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) {
      pid_ = 0;
      return;
    }
    for (int tries = 0; tries < 100 && !ready_; ++tries) {
      ready_ = runProcess({"lpadmin", "-h", server_, "-p", "bench", "-v", "file:///dev/null", "-P", ppd.string()}).ok;
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~PrivateCupsd() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool ready() const { return ready_; }
  const std::string& server() const { return server_; }

 private:
  static int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
  }

  pid_t pid_ = 0;
  std::string server_;
  bool ready_ = false;
};

// The Gutenprint raster filter, whichever version is installed.
std::string gutenprintFilter() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kCupsFilters, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("rastertogutenprint", 0) == 0) return name;
  }
  return "rastertogutenprint";
}

std::vector<Other> ghostscriptRuns(const JobCase& c, const fs::path& pdf) {
  std::vector<Other> others;
  const bool haveGs = installed("gs");
  for (const char* device : c.gsDevices) {
    Other other{std::string("gs-") + device, {}, haveGs ? "failed" : "skipped (not installed)"};
    if (haveGs) other.run = runGhostscript(device, c.dpi, pdf);
    others.push_back(other);
  }
  if (c.driver == Driver::GutenprintPcl) {
    // The same Gutenprint model behind a CUPS queue.
    const std::string filter = gutenprintFilter();
    const std::string version = filter.substr(std::string("rastertogutenprint").size());
    others.push_back(runCupsChain("gutenprint" + version, "gutenprint" + version + "://pcl-g_5e/expert", filter,
                                  format("PageSize=A4 Resolution=%ddpi", c.dpi), pdf));
  }
  return others;
}

void BM_Job(benchmark::State& state, const JobCase& c) {
  const int pages = int(state.range(0));
  const fs::path pdf = documentPdf(c.fixture, pages);
  Run ours;
  std::vector<Other> others;
  for (auto _ : state) {
    ours = runInProcess(c.driver, c.dpi, pdfProvider(pdf));
    others = ghostscriptRuns(c, pdf);
  }
  if (!ours.ok) {
    state.SkipWithError("the job did not reach the listener");
    return;
  }
  report(std::string("tap ") + c.name, pages, ours, others,
         installed("gs") ? format("gs start-up %.3f s", ghostscriptStartup()) : std::string());
  state.counters["s_per_page"] = ours.seconds / pages;
  state.counters["peak_MiB"] = double(ours.peakKiB) / 1024;
  state.counters["cores"] = ours.cores;
}

// A whole `quorlane --headless --script` process: a stored raw printer is
// selected, the document opens in the preview, the script taps Print at once;
// from the launch to the last byte at the listener.
void BM_WholeProcess(benchmark::State& state) {
  const JobCase& c = kCases[0];
  const int pages = 1;
  const fs::path pdf = documentPdf(c.fixture, pages);
  const fs::path documents = runFolder() / "Documents";
  const fs::path script = runFolder() / "print.quorlane";
  std::ofstream(script) << "await \"Selected: 1 / 1\" 30\ntap \"Print\"\nawait \"Printing complete\" 60\n";
  // QUORLANE_BENCH_WHOLE_LOG=FILE keeps the program's log, with the time of
  // every line, to see where the run goes.
  const char* keptLog = std::getenv("QUORLANE_BENCH_WHOLE_LOG");
  const fs::path wholeLog = keptLog && *keptLog ? fs::path(keptLog) : fs::path("/dev/null");
  Run ours;
  std::vector<Other> others;
  for (auto _ : state) {
    test::RawJobListener listener(false);
    {
      // What an earlier run left: the printer chosen and stored.
      ScopedGlobals scoped;
      setenv("QUORLANE_DOCUMENTS", documents.c_str(), 1);
      fs::create_directories(documents);
      globals().settings = std::make_shared<Settings>();
      auto list = std::make_shared<HXPrinterList>();
      auto printer = benchPrinter(c.driver, c.dpi, listener.address());
      list->addPrinter(printer);
      list->setSelectedPrinter(printer);
      list->commitChanges();
      unsetenv("QUORLANE_DOCUMENTS");
    }
    const std::string quorlane = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "quorlane");
    ours = runProcess({quorlane, "--headless", "--script", script.string(), pdf.string()}, "/dev/null",
                      {"QUORLANE_DOCUMENTS=" + documents.string(), "QUORLANE_DISCOVERY_QUIET=1"},
                      [&]() -> std::optional<std::chrono::steady_clock::time_point> {
                        // The program may end before the listener's thread has
                        // read the last bytes it sent.
                        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                        while (!listener.done() && std::chrono::steady_clock::now() < limit) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                        if (!listener.done() || listener.count() == 0) return std::nullopt;
                        return listener.closed();
                      },
                      wholeLog);
    ours.bytes = listener.count();
    others = ghostscriptRuns(c, pdf);
  }
  std::error_code ignored;
  fs::remove_all(documents, ignored);
  if (!ours.ok) {
    say(format("job whole %s %dp: quorlane failed (the stored printer did not get the job)", c.name, pages));
    state.SkipWithError("the job did not reach the listener");
    return;
  }
  report(std::string("whole ") + c.name, pages, ours, others,
         installed("gs") ? format("gs start-up %.3f s", ghostscriptStartup()) : std::string());
  state.counters["seconds"] = ours.seconds;
}

// One Epson page (ESC/P-R) beside the CUPS chain that makes the same
// language from the same PDF, where its filters are installed.
void BM_Escpr(benchmark::State& state) {
  const int pages = 1;
  const fs::path pdf = documentPdf(Fixture::Dense, pages);
  Run ours;
  Other chain;
  for (auto _ : state) {
    ours = runInProcess(Driver::Epson, 300, pdfProvider(pdf));
    PrivateCupsd cupsd(cupsPpd("escpr", kEscprPpd));
    chain = cupsd.ready() ? runCupsChain("escpr", kEscprPpd, "epson-escpr-wrapper", "PageSize=A4", pdf,
                                         {"CUPS_SERVER=" + cupsd.server()})
                          : Other{"chain", {}, "skipped (no cupsd of our own for the ESC/P-R filter's queue)"};
  }
  if (!ours.ok) {
    state.SkipWithError("the job did not reach the listener");
    return;
  }
  report("tap escpr-300", pages, ours, {chain},
         installed("gs") ? format("gs start-up %.3f s", ghostscriptStartup()) : std::string());
}

// A 24 MP camera JPEG printed on A4 in colour at 300 dpi (decoding, scaling,
// the driver) beside vipsthumbnail making an A4 page of it at 300 dpi.
void BM_Photo(benchmark::State& state) {
  const int pages = 1;
  const fs::path jpeg = photoJpeg();
  const fs::path scaled = runFolder() / "photo-a4.ppm";
  Run ours;
  Other vips{"vipsthumbnail", {}, "skipped (not installed)"};
  for (auto _ : state) {
    ours = runInProcess(
        Driver::PclColor, 300,
        [&] {
          return std::make_shared<PhotoPageProvider>(std::make_shared<SinglePhotoCache>(gfx::ImageDecoder::load(jpeg)));
        },
        [](HXProfile& profile) { profile.setPhotoSize({2100, 2970}); });
    if (installed("vipsthumbnail")) {
      vips.why = "failed";
      vips.run = runProcess({"vipsthumbnail", jpeg.string(), "--size", "3508x3508", "-o", scaled.string()});
    }
  }
  std::error_code ignored;
  fs::remove(scaled, ignored);
  if (!ours.ok) {
    state.SkipWithError("the job did not reach the listener");
    return;
  }
  report("tap photo-a4-300", pages, ours, {vips});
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
  const fs::path pdf = documentPdf(Fixture::Dense, pages);
  double ours = 0, theirs = 0;
  bool ok = false;
  const fs::path root = runFolder() / "ppm";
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
  const gfx::Image page = renderFixture(documentPdf(Fixture::Dense, 1), 300).front();
  const fs::path pgm = runFolder() / "page.pgm";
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
  benchmark::RegisterBenchmark("BM_WholeProcess/dense-mono-300", BM_WholeProcess)->Iterations(1);
  benchmark::RegisterBenchmark("BM_Escpr/escpr-300", BM_Escpr)->Iterations(1);
  benchmark::RegisterBenchmark("BM_Photo/photo-a4-300", BM_Photo)->Iterations(1);
  benchmark::RegisterBenchmark("BM_Render/pdf-300", BM_Render)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Dither/a4-300", BM_Dither)->Iterations(1)->Unit(benchmark::kMillisecond);
  return true;
}();

void printTable() {
  size_t width = 4;
  for (const TableRow& row : table()) width = std::max(width, row.name.size());
  say("\ncase" + std::string(width - 4, ' ') + " | quorlane | Ghostscript / Linux tools (whole process)");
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
  quorlane::removeRunFolder();
  return 0;
}

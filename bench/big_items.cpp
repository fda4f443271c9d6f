// Peak memory for big items, each against a small one of its kind:
//   - qfpext storing a 1 GiB text file and a 2 GiB document (sparse files in
//     a temporary folder), measured as the child's largest resident size;
//   - a 2 GiB download from a loopback stand-in streamed to a file by the
//     HTTP client, measured as this process's resident peak above where it
//     stood before, and the same download cancelled half-way;
//   - a 10,000-page PDF printed through the print manager, Gutenprint's
//     "Generic PCL 5e" at 150 dpi and the raw sender to a loopback listener,
//     measured the same way, then the same job cancelled from its status
//     half-way, with what it still holds afterwards (allocated bytes, not
//     what the allocator keeps from the system) and what it left in Temp.
//     On the 8-core build machine, shared with other builds: 10,000 pages in
//     1552 s, resident peak +86.5 MiB (the rendered pages would be 82 GiB),
//     0.8 MiB still allocated after, nothing left in Temp; 200 pages +52.2
//     MiB, cancelled half-way +34.7 MiB and 0.2 MiB kept.
// Every generated file is removed. Run it inside the private namespace:
//   scripts/netns-run.sh build/bench/bench-big_items
// QUORLANE_BIG_ITEMS_MIB sets the big size (default 2048),
// QUORLANE_BIG_ITEMS_PAGES the PDF's pages (default 10000).

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ResidentMemory.h"
#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/LongJob.h"
#include "integration/support/RawJobListener.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/views/PrintStatusView.h"
#include "support/InProcessApp.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

using bench::resetResidentPeak;
using bench::runMeasured;
using bench::statusKiB;

// A file of `size` bytes whose head is `head`; the rest is a hole.
void makeSparse(const fs::path& path, const std::string& head, uintmax_t size) {
  std::ofstream(path) << head;
  fs::resize_file(path, size);
}

// qfpext storing `file`; its peak resident size in KiB, or -1.
long qfpextPeak(const fs::path& dir, const fs::path& file) {
  const fs::path qfpext = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "qfpext";
  std::ofstream(dir / "run.script") << "await \"Done\" 600\ntap \"Done\"\n";
  std::vector<std::string> words{qfpext.string(), "--headless", "--script", (dir / "run.script").string(),
                                 file.string()};
  double seconds = 0;
  long peakKiB = 0;
  return runMeasured(words, seconds, peakKiB) ? peakKiB : -1;
}

void qfpextCases(const fs::path& dir, uintmax_t bigBytes) {
  setenv("QUORLANE_GROUP", (dir / "group").c_str(), 1);
  struct Case {
    const char* name;
    const char* file;
    std::string head;
    uintmax_t size;
  } cases[] = {
      {"qfpext small document", "small.pdf", "%PDF-1.4\n", 4096},
      {"qfpext text file", "big.txt", "Big text\n", bigBytes / 2},
      {"qfpext document", "big.pdf", "%PDF-1.4\n", bigBytes},
  };
  for (auto& c : cases) {
    makeSparse(dir / c.file, c.head, c.size);
    auto start = std::chrono::steady_clock::now();
    long peak = qfpextPeak(dir, dir / c.file);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-26s %8.0f MiB  peak %7.1f MiB  %6.2f s\n", c.name, double(c.size) / (1 << 20), peak / 1024.0,
                seconds);
    fs::remove(dir / c.file);
    fs::remove_all(dir / "group");
  }
}

// Serves one GET with `size` bytes of body as fast as the client takes them.
void serveDownload(test::LoopbackServer& server, uintmax_t size) {
  auto peer = server.accept(std::chrono::seconds(30));
  if (!peer.valid()) return;
  peer.receive();
  peer.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
  std::string piece(1 << 20, 'x');
  for (uintmax_t sent = 0; sent < size;) {
    auto n = std::min<uintmax_t>(piece.size(), size - sent);
    if (!peer.send(piece.substr(0, n))) return;
    sent += n;
  }
}

void downloadCases(const fs::path& dir, uintmax_t bigBytes) {
  for (bool cancelHalfWay : {false, true}) {
    test::LoopbackServer server;
    std::thread peer([&] { serveDownload(server, bigBytes); });
    const fs::path target = dir / "download.bin";
    resetResidentPeak();
    const long before = statusKiB("VmRSS:");
    std::optional<HttpResult> result;
    HttpRequest request;
    request.url = "http://" + server.address() + "/big";
    request.responseFile = target;
    std::shared_ptr<HttpTask> task;
    HttpCallbacks callbacks;
    callbacks.completion = [&](HttpResult r) { result = std::move(r); };
    callbacks.downloadProgress = [&](uint64_t received, uint64_t) {
      if (cancelHalfWay && received >= bigBytes / 2 && !result) {
        task->cancel();
        result = HttpResult{"cancelled", {}};
      }
    };
    auto start = std::chrono::steady_clock::now();
    task = HttpClient::shared().start(request, std::move(callbacks));
    RunLoop::main().runUntil([&] { return result.has_value(); }, std::chrono::minutes(10));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    const long peak = statusKiB("VmHWM:");
    const long after = statusKiB("VmRSS:");
    std::error_code ec;
    std::printf("%-26s %8.0f MiB  peak +%6.1f MiB  after +%6.1f MiB  %6.2f s  %s\n",
                cancelHalfWay ? "download cancelled" : "download", double(bigBytes) / (1 << 20),
                (peak - before) / 1024.0, (after - before) / 1024.0, seconds,
                result && result->error ? result->error->c_str() : "complete");
    server.stopAccepting();
    peer.join();
    fs::remove(target, ec);
  }
}

// Bytes allocated and not yet freed, in every arena.
long heapInUseKiB() {
  const auto info = mallinfo2();
  return long((info.uordblks + info.hblkhd) / 1024);
}

// One job of `pdf` from the print manager to a raw listener; cancelled from
// its status once `cancelAfter` bytes arrived, when that is not zero. The
// bytes that arrived.
size_t longPdfJob(const fs::path& pdf, int pages, size_t cancelAfter) {
  test::InProcessApp app;
  auto& manager = app.manager;
  test::RawJobListener listener(false);  // its bytes would count towards the peak
  static auto gutenprint = std::make_shared<Gutenprint>();  // the registry holds it weakly
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, gutenprint);
  auto printer = test::longJobPrinter(listener.address(), *gutenprint, 150);
  if (!printer) return 0;
  globals().currentPrinter = printer;

  resetResidentPeak();
  const long before = statusKiB("VmRSS:");
  const long heapBefore = heapInUseKiB();
  const auto start = std::chrono::steady_clock::now();
  {
    auto provider = std::make_shared<PDFPageProvider>(pdf);  // the manager holds it weakly
    provider->setDeleteFileOnClose(false);
    manager->setPageProvider(provider);
    manager->recalcPage();
    manager->printWithoutPreview(nullptr);
    const auto deadline = start + std::chrono::minutes(30);
    auto reached = [&] { return listener.done() || (cancelAfter && listener.count() >= cancelAfter); };
    while (!reached() && std::chrono::steady_clock::now() < deadline) {
      RunLoop::main().runUntil(reached, std::chrono::milliseconds(50));
    }
    if (cancelAfter) {
      if (auto status = std::dynamic_pointer_cast<PrintStatusView>(manager->status())) {
        app.headless.tap(status->cancelButton().get());
      }
    }
    RunLoop::main().runUntil([&] { return !manager->isPrinting(); }, std::chrono::seconds(30));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = statusKiB("VmHWM:");
  RunLoop::main().runUntil([&] { return listener.done(); }, std::chrono::seconds(10));
  manager->setPageProvider(nullptr);
  RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
  size_t leftInTemp = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Paths::temp(), ec)) leftInTemp += entry.is_regular_file() ? 1 : 0;
  std::printf("%-26s %8d pp   peak +%6.1f MiB  kept +%6.1f MiB  %7.2f s  %zu bytes sent  %zu files left in Temp  %s\n",
              cancelAfter ? "PDF print cancelled" : "PDF print", pages, (peak - before) / 1024.0,
              (heapInUseKiB() - heapBefore) / 1024.0, seconds, listener.count(), leftInTemp,
              listener.done() ? "" : "(not finished)");
  return listener.count();
}

void longPdfCases(const fs::path& dir, int pages) {
  // The job's spool and settings stay in the folder removed at the end.
  setenv("QUORLANE_DOCUMENTS", (dir / "Documents").c_str(), 1);
  fs::create_directories(dir / "Documents");
  const fs::path pdf = dir / "long.pdf";
  if (!test::writeLongPdf(pdf, pages)) return;
  const size_t whole = longPdfJob(pdf, pages, 0);
  if (whole > 0) longPdfJob(pdf, pages, whole / 2);
  fs::remove(pdf);
}

}  // namespace
}  // namespace quorlane

int main() {
  using namespace quorlane;
  RunLoop::main();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each case's line as soon as it is measured
  const char* mib = std::getenv("QUORLANE_BIG_ITEMS_MIB");
  const uintmax_t bigBytes = uintmax_t(mib ? std::atol(mib) : 2048) << 20;
  auto dir = fs::temp_directory_path() / ("quorlane-big-items-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::printf("%-26s %12s  %s\n", "case", "size", "memory");
  const char* pages = std::getenv("QUORLANE_BIG_ITEMS_PAGES");
  qfpextCases(dir, bigBytes);
  downloadCases(dir, bigBytes);
  longPdfCases(dir, pages ? std::atoi(pages) : 10'000);
  fs::remove_all(dir);
  return 0;
}

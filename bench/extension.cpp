// The share extension from start to written PDF: `qfpext` run as a user
// runs it on a text, a local page and a fifty-page page, through its Done
// screen; beside it the web engine's one-shot --print-to-pdf on the same
// pages, which is what a user would otherwise run by hand.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "WholeProgram.h"
#include "integration/support/LoopbackServer.h"

namespace {

using namespace quorlane;
namespace fs = std::filesystem;

std::string pageOf(int pages) {
  std::string html = "<html><head><title>Bench page</title></head><body style='font:12pt serif'>";
  for (int i = 0; i < pages; ++i) {
    html += "<div style='page-break-after:always'><h1>Page " + std::to_string(i + 1) + "</h1>";
    for (int p = 0; p < 10; ++p) html += "<p>" + std::string(400, 'x') + "</p>";
    html += "</div>";
  }
  return html + "</body></html>";
}

// Serves "/page" (one page) and "/long" (fifty pages) on loopback until it goes.
class PageServer {
 public:
  PageServer() : thread_([this] { serve(); }) {}
  ~PageServer() {
    stopping_ = true;
    server_.stopAccepting();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://" + server_.address() + path; }

 private:
  void serve() {
    const std::string shortPage = pageOf(1);
    const std::string longPage = pageOf(50);
    while (!stopping_) {
      test::Peer peer = server_.accept(std::chrono::milliseconds(200));
      if (!peer.valid()) continue;
      auto request = peer.receive();
      std::string head(request.begin(), request.end());
      const std::string& body = head.starts_with("GET /long") ? longPage : shortPage;
      peer.send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
    }
  }
  test::LoopbackServer server_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

struct Setup {
  fs::path folder = fs::temp_directory_path() / ("quorlane-extension-bench-" + std::to_string(::getpid()));
  fs::path qfpext;
  fs::path script;
  PageServer pages;
  Setup() {
    fs::create_directories(folder);
    std::error_code ignored;
    qfpext = fs::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "bin" / "qfpext";
    script = folder / "done.script";
    std::ofstream(script) << "await \"Done\" 120\ntap \"Done\"\n";
  }
  ~Setup() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Setup& setup() {
  static Setup made;
  return made;
}

// One run of qfpext on `item` into a fresh shared folder; fails the
// benchmark unless it ends at Done.
void runExtension(benchmark::State& state, const std::string& item) {
  Setup& s = setup();
  const fs::path group = s.folder / "group";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove_all(group, ignored);
    state.ResumeTiming();
    int status = bench::runProgram({s.qfpext.string(), "--headless", "--script", s.script.string(), item},
                                   {{"QUORLANE_GROUP", group.string()}});
    if (status != 0) {
      state.SkipWithError(("qfpext ended with " + std::to_string(status)).c_str());
      return;
    }
  }
}

void BM_ExtensionText(benchmark::State& state) { runExtension(state, "A short note\nwith a second line\nand a third"); }
BENCHMARK(BM_ExtensionText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtensionLocalPage(benchmark::State& state) { runExtension(state, setup().pages.url("/page")); }
BENCHMARK(BM_ExtensionLocalPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtensionFiftyPages(benchmark::State& state) { runExtension(state, setup().pages.url("/long")); }
BENCHMARK(BM_ExtensionFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void oneShot(benchmark::State& state, const std::string& url) {
  const fs::path out = setup().folder / "one-shot.pdf";
  for (auto _ : state) {
    if (bench::engineOneShotPdf(url, out) != 0) {
      state.SkipWithError("the engine's one-shot print failed");
      return;
    }
  }
}

void BM_EngineOneShotLocalPage(benchmark::State& state) { oneShot(state, setup().pages.url("/page")); }
BENCHMARK(BM_EngineOneShotLocalPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EngineOneShotFiftyPages(benchmark::State& state) { oneShot(state, setup().pages.url("/long")); }
BENCHMARK(BM_EngineOneShotFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

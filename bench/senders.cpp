// Throughput of a 50 MB job through the raw, LPD and IPP senders over
// loopback, against receivers in this process that take everything as fast as
// they can; and, for scale, socat sending the same 50 MB file to the raw one.
// Counters: MB/s of wall time, CPU seconds per MB, and the process's peak
// resident memory, which must not grow with the job (pages are streamed and
// spooled to disk, never held whole).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "connectivity/senders/IppJobSender.h"
#include "connectivity/senders/LpdJobSender.h"
#include "connectivity/senders/WiFiJobSender.h"
#include "core/Globals.h"
#include "integration/support/LoopbackServer.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

constexpr size_t kJobBytes = 50u << 20;
constexpr size_t kPiece = 4096;  // drivers write in small pieces

// Writes kJobBytes per page, in pieces, as a raster driver would.
class StreamingLibrary : public HXDriverLibrary {
 public:
  bool print() override {
    std::vector<uint8_t> piece(kPiece, 0x5A);
    auto out = connection();
    for (size_t written = 0; written < kJobBytes; written += kPiece) out->writeBuffered(piece);
    out->flush();
    return true;
  }
};

class BenchPrintManager : public PrintManager {
 public:
  bool ended = false;
  std::optional<std::string> failure;
  void jobSender_ImageAsyncForPage(int64_t, int64_t, int64_t, int64_t, ImageCompletion done) override {
    auto image = gfx::Image::create(8, 8);
    done(image);
  }
  void jobSender_Finished() override { ended = true; }
  void jobSender_FailedWithError(const std::string& message) override {
    ended = true;
    failure = message;
  }
};

// A loopback listener whose connections are served by `serve` on a thread.
class Receiver {
 public:
  explicit Receiver(std::function<void(int fd)> serve)
      : serve_(std::move(serve)), thread_([this] {
          // Until stopAccepting() in the destructor.
          for (;;) {
            auto peer = server_.accept(std::chrono::hours(24));
            if (!peer.valid()) return;
            serve_(peer.fd());
          }
        }) {}
  ~Receiver() {
    server_.stopAccepting();
    thread_.join();
  }
  std::string address() const { return server_.address(); }

  // Reads until `stop` answers true for what came last, or the peer closes.
  static size_t drain(int fd, const std::function<bool(const char*, size_t)>& stop = nullptr) {
    std::vector<char> buffer(1 << 20);
    size_t total = 0;
    for (;;) {
      ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) return total;
      total += static_cast<size_t>(n);
      if (stop && stop(buffer.data(), static_cast<size_t>(n))) return total;
    }
  }

 private:
  std::function<void(int)> serve_;
  test::LoopbackServer server_;
  std::thread thread_;  // last: it uses the members above
};

void sendAll(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

double peakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double cpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void report(benchmark::State& state, double wallSeconds, double cpu) {
  double mb = static_cast<double>(kJobBytes) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["MB/s"] = mb / wallSeconds;
  state.counters["cpu_s_per_MB"] = cpu / mb;
  state.counters["peak_rss_MB"] = peakResidentMB();
  state.SetBytesProcessed(static_cast<int64_t>(kJobBytes) * state.iterations());
}

template <class Sender>
void runJobs(benchmark::State& state, Receiver& receiver, const std::string& protocol,
             const std::function<std::shared_ptr<Sender>()>& make) {
  ScopedGlobals scope;
  auto manager = std::make_shared<BenchPrintManager>();
  auto library = std::make_shared<StreamingLibrary>();
  scope.get().printManager = manager;
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, library);
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setProtocol(protocol);
  printer->setAddress(receiver.address());
  printer->setResourcePath(std::string("lp1"));
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "bench", "Bench"));
  printer->setProfile(profile);
  scope.get().currentPrinter = printer;

  double wall = 0, cpu = 0;
  for (auto _ : state) {
    manager->ended = false;
    auto cpuStart = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    make()->startJob(1, printer->snapshot(), manager);
    RunLoop::main().runUntil([&] { return manager->ended; }, std::chrono::minutes(2));
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds() - cpuStart;
    if (manager->failure) state.SkipWithError(manager->failure->c_str());
  }
  report(state, wall, cpu);
}

void BM_RawSender(benchmark::State& state) {
  Receiver receiver([](int fd) { Receiver::drain(fd); });
  runJobs<WiFiJobSender>(state, receiver, "_pdl-datastream._tcp.", [] { return std::make_shared<WiFiJobSender>(); });
}
BENCHMARK(BM_RawSender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LpdSender(benchmark::State& state) {
  // Acknowledges the four commands, then the data and its closing zero byte.
  Receiver receiver([](int fd) {
    for (int step = 0; step < 3; ++step) {
      char buffer[256];
      if (::recv(fd, buffer, sizeof(buffer), 0) <= 0) return;
      sendAll(fd, std::string(1, '\0'));
    }
    char command[256];
    ssize_t n = ::recv(fd, command, sizeof(command) - 1, 0);
    if (n <= 0) return;
    command[n] = 0;
    size_t remaining = std::strtoull(command + 1, nullptr, 10) + 1;
    sendAll(fd, std::string(1, '\0'));
    Receiver::drain(fd, [&](const char*, size_t got) {
      remaining -= std::min(remaining, got);
      return remaining == 0;
    });
    sendAll(fd, std::string(1, '\0'));
  });
  runJobs<LpdJobSender>(state, receiver, "_printer._tcp.", [] { return std::make_shared<LpdJobSender>(); });
}
BENCHMARK(BM_LpdSender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_IppSender(benchmark::State& state) {
  // Reads the chunked upload to its last chunk and accepts the job.
  Receiver receiver([](int fd) {
    std::string tail;
    Receiver::drain(fd, [&](const char* data, size_t n) {
      tail = (tail + std::string(data, n)).substr(tail.size() + n > 16 ? tail.size() + n - 16 : 0);
      return tail.find("\r\n0\r\n\r\n") != std::string::npos;
    });
    std::string ipp("\x01\x01\x00\x00\x00\x00\x00\x01\x03", 9);
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 9\r\n\r\n" + ipp);
  });
  runJobs<IppJobSender>(state, receiver, "_ipp._tcp.", [] { return IppJobSender::sharedInstance(); });
}
BENCHMARK(BM_IppSender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// socat sending the same number of bytes from a file, for comparison.
void BM_RawSocat(benchmark::State& state) {
  auto file = std::filesystem::temp_directory_path() / "quorlane-bench-job.bin";
  {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    std::vector<uint8_t> piece(kPiece, 0x5A);
    for (size_t written = 0; written < kJobBytes; written += kPiece) std::fwrite(piece.data(), 1, kPiece, out.get());
  }
  Receiver receiver([](int fd) { Receiver::drain(fd); });
  auto port = receiver.address().substr(receiver.address().find(':') + 1);
  std::string command = "socat -u OPEN:" + file.string() + " TCP:127.0.0.1:" + port;
  double wall = 0;
  auto cpuStart = cpuSeconds(RUSAGE_CHILDREN);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("socat failed");
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  report(state, wall, cpuSeconds(RUSAGE_CHILDREN) - cpuStart);
  std::filesystem::remove(file);
}
BENCHMARK(BM_RawSocat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace quorlane

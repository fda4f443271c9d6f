#pragma once
// A raw printer that holds the job it takes until the test lets it go, and
// how much a loopback connection holds while its reader reads nothing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

using namespace std::chrono_literals;

// The most a loopback connection holds while its reader reads nothing: the
// sender's buffer at its largest and the receiver's as it starts.
inline size_t socketsHold() {
  auto field = [](const char* file, int index) {
    std::ifstream in(file);
    size_t value = 0;
    for (int i = 0; i <= index; ++i) in >> value;
    return value;
  };
  return field("/proc/sys/net/ipv4/tcp_wmem", 2) + field("/proc/sys/net/ipv4/tcp_rmem", 1);
}

// A raw printer port that takes a job's first bytes and then reads no more
// until let go: the job runs for as long as the test needs. As a printer
// does, it also takes connections that only look whether it is there.
class HeldPrinter {
 public:
  HeldPrinter()
      : thread_([this] {
          while (!stop_) {
            auto peer = server_.accept(200ms);
            if (!peer.valid()) continue;
            auto first = peer.receive(30s, 1000);
            if (first.empty()) continue;
            started_ = true;
            while (!released_ && !stop_) std::this_thread::sleep_for(20ms);
            auto rest = peer.receiveAll(30s);
            job_ = std::move(first);
            job_.insert(job_.end(), rest.begin(), rest.end());
            return;
          }
        }) {}
  ~HeldPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint16_t port() const { return server_.port(); }
  bool started() const { return started_; }
  void release() { released_ = true; }
  // The whole job once the sender has hung up.
  const std::vector<uint8_t>& job() {
    release();
    if (thread_.joinable()) thread_.join();
    return job_;
  }

 private:
  test::LoopbackServer server_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> released_{false};
  std::vector<uint8_t> job_;
  std::thread thread_;  // last: it uses the members above
};

}  // namespace quorlane::test

#pragma once
// A Star printer for tests, since no real one runs here: it answers every
// status request (ESC ACK SOH) with a nine-byte automatic status block,
// offline when told so, and keeps every other byte it receives. It serves
// either connections to a loopback port ("TCP:127.0.0.1:PORT") or one
// already open descriptor such as a pty's master side.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

class FakeStarPrinter {
 public:
  // Serves the connections of a loopback port.
  FakeStarPrinter() : server_(std::make_unique<LoopbackServer>()) {
    thread_ = std::thread([this] {
      while (!stop_) {
        auto peer = server_->accept(std::chrono::milliseconds(50));
        if (!peer.valid()) continue;
        ++connections_;
        serve(peer.fd());
      }
    });
  }
  // Serves one descriptor that the caller owns.
  explicit FakeStarPrinter(int fd) {
    thread_ = std::thread([this, fd] { serve(fd); });
  }
  ~FakeStarPrinter() {
    stop_ = true;
    thread_.join();
  }
  FakeStarPrinter(const FakeStarPrinter&) = delete;
  FakeStarPrinter& operator=(const FakeStarPrinter&) = delete;

  std::string portName() const { return "TCP:" + server_->address(); }
  void setOffline(bool offline) { offline_ = offline; }
  int connections() const { return connections_; }
  int statusRequests() const { return statusRequests_; }
  std::vector<uint8_t> data() const {
    std::lock_guard lock(mutex_);
    return data_;
  }

 private:
  // Until the other side closes or the printer is stopped.
  void serve(int fd) {
    static constexpr uint8_t kRequest[] = {0x1B, 0x06, 0x01};
    size_t matched = 0;
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t chunk[4096];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) {
        if (chunk[i] == kRequest[matched]) {
          if (++matched < sizeof kRequest) continue;
          matched = 0;
          ++statusRequests_;
          const uint8_t status[] = {0x23, 0x86, uint8_t(offline_ ? 0x08 : 0x00), 0, 0, 0, 0, 0, 0};
          if (::write(fd, status, sizeof status) != ssize_t(sizeof status)) return;
          continue;
        }
        std::lock_guard lock(mutex_);
        data_.insert(data_.end(), kRequest, kRequest + matched);
        matched = chunk[i] == kRequest[0] ? 1 : 0;
        if (matched == 0) data_.push_back(chunk[i]);
      }
    }
  }

  std::unique_ptr<LoopbackServer> server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> offline_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> statusRequests_{0};
  mutable std::mutex mutex_;
  std::vector<uint8_t> data_;
};

}  // namespace quorlane::test

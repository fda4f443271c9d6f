#pragma once
// A Star printer for tests, since no real one runs here: it answers every
// status request (ESC ACK SOH) with a nine-byte automatic status block,
// offline when told so, and the firmware request (ESC # * LF NUL) with its
// model and version; it keeps every other byte it receives. It serves
// either connections to a loopback port ("TCP:127.0.0.1:PORT") or one
// already open descriptor such as a pty's master side.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

class FakeStarPrinter {
 public:
  // Serves the connections of a loopback port, on `host` and `port` as
  // LoopbackServer takes them.
  explicit FakeStarPrinter(const std::string& host = "127.0.0.1", uint16_t port = 0)
      : server_(std::make_unique<LoopbackServer>(host, port)) {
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
  uint16_t port() const { return server_->port(); }
  // What the firmware request answers, up to its line end.
  void setFirmwareAnswer(std::string answer) {
    std::lock_guard lock(mutex_);
    firmwareAnswer_ = std::move(answer);
  }
  void setOffline(bool offline) { offline_ = offline; }
  // Status requests are answered only once released, as a printer busy with
  // something else answers late.
  void hold() { held_ = true; }
  void release() { held_ = false; }
  int connections() const { return connections_; }
  int statusRequests() const { return statusRequests_; }
  int firmwareRequests() const { return firmwareRequests_; }
  std::vector<uint8_t> data() const {
    std::lock_guard lock(mutex_);
    return data_;
  }

 private:
  using Request = std::vector<uint8_t>;
  static bool startsWith(const Request& request, const std::vector<uint8_t>& bytes) {
    return bytes.size() <= request.size() && std::equal(bytes.begin(), bytes.end(), request.begin());
  }

  // The answer to a whole request.
  std::vector<uint8_t> answer(const Request& request) {
    if (request.size() == 3) {
      ++statusRequests_;
      while (held_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return {0x23, 0x86, uint8_t(offline_ ? 0x08 : 0x00), 0, 0, 0, 0, 0, 0};
    }
    ++firmwareRequests_;
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> reply(firmwareAnswer_.begin(), firmwareAnswer_.end());
    reply.push_back('\n');
    reply.push_back('\0');
    return reply;
  }

  // Until the other side closes or the printer is stopped.
  void serve(int fd) {
    static const Request kRequests[] = {{0x1B, 0x06, 0x01}, {0x1B, 0x23, 0x2A, 0x0A, 0x00}};
    std::vector<uint8_t> pending;  // what may still become a request
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      uint8_t chunk[4096];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) {
        pending.push_back(chunk[i]);
        while (!pending.empty()) {
          const Request* whole = nullptr;
          bool prefix = false;
          for (const auto& request : kRequests) {
            if (pending == request) whole = &request;
            prefix = prefix || startsWith(request, pending);
          }
          if (whole) {
            const auto reply = answer(*whole);
            pending.clear();
            if (::write(fd, reply.data(), reply.size()) != ssize_t(reply.size())) return;
            break;
          }
          if (prefix) break;
          std::lock_guard lock(mutex_);
          data_.push_back(pending.front());
          pending.erase(pending.begin());
        }
      }
    }
  }

  std::unique_ptr<LoopbackServer> server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> offline_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> statusRequests_{0};
  std::atomic<int> firmwareRequests_{0};
  std::atomic<bool> held_{false};
  mutable std::mutex mutex_;
  std::vector<uint8_t> data_;
  std::string firmwareAnswer_ = "SM-T300 Ver1.0";
};

}  // namespace quorlane::test

#pragma once
// The far end of one raw print job on a loopback port: takes the first
// connection that brings data and reads until the sender hangs up, noting
// when that was. It keeps the
// bytes or, for long jobs whose memory should not count, only their number.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

class RawJobListener {
 public:
  // On `host` and `port` as LoopbackServer takes them.
  explicit RawJobListener(bool keepBytes = true, const std::string& host = "127.0.0.1", uint16_t port = 0)
      : server_(host, port), keepBytes_(keepBytes), thread_([this] {
          // As a printer does, it also takes connections that only look
          // whether it is there (a stored printer checked at launch): the
          // job is the first connection that brings data.
          while (count_ == 0) {
            auto peer = server_.accept(std::chrono::seconds(120));
            if (!peer.valid()) break;
            ++connections_;
            for (;;) {
              auto part = peer.receive(std::chrono::seconds(60), size_t(1) << 20);
              if (part.empty()) break;
              count_ += part.size();
              if (keepBytes_) bytes_.insert(bytes_.end(), part.begin(), part.end());
            }
          }
          closed_ = std::chrono::steady_clock::now();
          done_ = true;
        }) {}
  ~RawJobListener() {
    server_.stopAccepting();
    if (thread_.joinable()) thread_.join();
  }

  std::string address() const { return server_.address(); }
  uint16_t port() const { return server_.port(); }
  // Whether the sender has hung up (or never came).
  bool done() const { return done_; }
  size_t count() const { return count_; }
  // The connections taken so far, those that only looked included.
  int connections() const { return connections_; }
  // When the sender hung up; valid once done().
  std::chrono::steady_clock::time_point closed() const { return closed_; }
  // Waits for the sender to hang up and gives what arrived.
  const std::vector<uint8_t>& bytes() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  LoopbackServer server_;
  const bool keepBytes_;
  std::vector<uint8_t> bytes_;
  std::atomic<size_t> count_{0};
  std::atomic<int> connections_{0};
  std::atomic<bool> done_{false};
  std::chrono::steady_clock::time_point closed_;
  std::thread thread_;  // last: it uses the members above
};

}  // namespace quorlane::test

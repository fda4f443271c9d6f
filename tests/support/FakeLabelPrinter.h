#pragma once
// A label printer on 127.0.0.1 for the label printer kit: it answers each
// status request ("ESC i S" at the end of what arrived) with a chosen status
// block, keeps the bytes of every connection, and can stay silent or hang up
// after a number of bytes. Each connection follows the next entry of its
// script; the last entry serves every later connection.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

class FakeLabelPrinter {
 public:
  struct Behaviour {
    bool answers = true;                // answer status requests
    std::optional<size_t> closeAfter;  // hang up once this many bytes arrived
  };

  // A status block: the given error bits, status type 0 (reply).
  static std::vector<uint8_t> statusBlock(uint8_t errorInfo1 = 0, uint8_t errorInfo2 = 0) {
    std::vector<uint8_t> block(32, 0);
    block[0] = 0x80;
    block[1] = 0x20;
    block[2] = 'B';
    block[3] = 0x34;
    block[8] = errorInfo1;
    block[9] = errorInfo2;
    return block;
  }

  explicit FakeLabelPrinter(std::vector<Behaviour> script, std::vector<uint8_t> status = statusBlock())
      : script_(std::move(script)), status_(std::move(status)), thread_([this] { serve(); }) {}
  ~FakeLabelPrinter() {
    stopping_ = true;
    server_.stopAccepting();
    thread_.join();
  }

  uint16_t port() const { return server_.port(); }

  // What each connection brought, in order.
  std::vector<std::vector<uint8_t>> connections() {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  void serve() {
    for (size_t index = 0; !stopping_; ++index) {
      Peer peer = server_.accept(std::chrono::milliseconds(100));
      if (!peer.valid()) {
        --index;  // no connection: the script stays where it is
        continue;
      }
      const Behaviour behaviour = script_.empty() ? Behaviour{} : script_[std::min(index, script_.size() - 1)];
      {
        std::lock_guard lock(mutex_);
        connections_.emplace_back();
      }
      for (;;) {
        pollfd p{peer.fd(), POLLIN, 0};
        if (::poll(&p, 1, 100) == 0) {
          if (stopping_) break;
          continue;  // the client waits for an answer, or takes its time
        }
        uint8_t buffer[65536];
        const ssize_t got = ::recv(peer.fd(), buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        std::vector<uint8_t> all;
        {
          std::lock_guard lock(mutex_);
          auto& bytes = connections_.back();
          bytes.insert(bytes.end(), buffer, buffer + got);
          all = bytes;
        }
        if (behaviour.closeAfter && all.size() >= *behaviour.closeAfter) break;
        const bool asked = all.size() >= 3 && all[all.size() - 3] == 0x1B && all[all.size() - 2] == 'i' &&
                           all.back() == 'S';
        if (asked && behaviour.answers) peer.send(status_);
      }
    }
  }

  LoopbackServer server_;
  std::vector<Behaviour> script_;
  std::vector<uint8_t> status_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> connections_;
  std::thread thread_;
};

}  // namespace quorlane::test

#pragma once
// A UDP socket connected to one peer, for worker threads that hold a
// request-and-answer conversation with it. Every wait is a span of Clock time,
// so tests on a virtual clock let a silent peer time out without waiting;
// cancel() ends a wait from another thread at once.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

namespace quorlane::net {

class UdpChannel {
 public:
  UdpChannel();
  ~UdpChannel();
  UdpChannel(const UdpChannel&) = delete;
  UdpChannel& operator=(const UdpChannel&) = delete;

  // Sends go to, and datagrams are taken only from, `peer`; an error text on failure.
  std::optional<std::string> connect(const sockaddr_in& peer);
  std::optional<std::string> send(std::span<const uint8_t> datagram);
  // The next datagram within `limit`; none after the limit or a cancel.
  std::optional<std::vector<uint8_t>> receive(Clock::Duration limit);

  // Safe from any thread: ends the current wait and every later one.
  void cancel();
  bool cancelled() const { return cancelled_.load(); }

 private:
  int fd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> cancelled_{false};
};

}  // namespace quorlane::net

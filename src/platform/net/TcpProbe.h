#pragma once
// Whether a TCP connection to a socket address opens within a time limit.
// Blocks the calling thread for at most that limit; nothing is sent.

#include <chrono>
#include <cstdint>
#include <vector>

namespace quorlane::net {

class TcpProbe {
 public:
  // `socketAddress` holds the bytes of an IPv4 sockaddr_in; anything else gives false.
  static bool canConnect(const std::vector<uint8_t>& socketAddress, std::chrono::milliseconds timeout);
};

}  // namespace quorlane::net

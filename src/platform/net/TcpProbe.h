#pragma once
// Whether a TCP connection to an address opens within a time limit. Blocks
// the calling thread for at most that limit; nothing is sent.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorlane::net {

class TcpProbe {
 public:
  // `host` is IPv4 text or a name (resolved with the system resolver).
  static bool canConnect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
  // The host and port of "host:port"; none without a port.
  static std::optional<std::pair<std::string, uint16_t>> splitAddress(const std::string& address);
};

}  // namespace quorlane::net

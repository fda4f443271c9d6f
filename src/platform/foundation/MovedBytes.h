#pragma once
// Whether a TCP connection is still moving: a count of the bytes it has
// moved either way, which only grows. The queue of unacknowledged bytes
// cannot say this on its own to a caller that does not do the writing: a
// library that refills the socket as soon as the peer acknowledges keeps
// the queue as full as before, however much the peer took meanwhile.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>

namespace quorlane {

// The bytes the peer of the TCP socket `fd` has acknowledged plus those
// received from it, since the connection opened; none when the socket
// cannot say (not TCP, or a kernel older than Linux 4.1).
inline std::optional<uint64_t> movedBytes(int fd) {
  // The kernel's record goes on past the part the C library declares; the
  // two counters follow the pacing rates.
  struct Record {
    tcp_info declared;
    uint64_t pacingRate;
    uint64_t maxPacingRate;
    uint64_t bytesAcked;
    uint64_t bytesReceived;
  } record{};
  socklen_t length = sizeof(record);
  if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &record, &length) != 0 || length < sizeof(record)) {
    return std::nullopt;
  }
  return record.bytesAcked + record.bytesReceived;
}

}  // namespace quorlane

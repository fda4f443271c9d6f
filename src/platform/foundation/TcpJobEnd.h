#pragma once
// How the connection of a print job ends. A job whose program dies, or which
// is stopped, must end in a reset: a plain close, which the kernel also does
// for a program that was killed, hands the printer every queued byte and then
// an orderly end, and the printer prints the cut job as if it were whole.
// Only the job's own orderly end may close it the normal way.
//
// Once the printer has acknowledged every byte of a job, its end included,
// the job is at the printer: its silence while it prints earlier pages is not
// a failure, and the sender waits for its answer for as long as the printer's
// end of the connection is there, which keepalive probes check.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

#include "platform/foundation/UnacknowledgedBytes.h"

namespace quorlane {

// The text key of how a job ends that the printer took whole and never
// answered for (it went away, or a Cancel could not withdraw the job): it
// has the job and may still print it, so the job is never told as failed.
inline constexpr const char* kUnconfirmedJob = "status.unconfirmed";

// Makes every close of the TCP socket `fd` reset the connection (`on`), the
// kernel's close of a program that died included, or close it the normal
// way again (for the job's own orderly end).
inline void resetOnClose(int fd, bool on) {
  if (fd < 0) return;
  const linger setting{on ? 1 : 0, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &setting, sizeof(setting));
}

// Has the kernel probe the idle connection of `fd`, so that a peer that is
// gone (restarted, switched off, out of reach) is seen within about `limit`
// while nothing else moves: the socket then reports the error.
inline void watchPeer(int fd, std::chrono::seconds limit) {
  if (fd < 0) return;
  const int seconds = static_cast<int>(std::max<std::chrono::seconds::rep>(limit.count(), 4));
  const int on = 1;
  const int idle = seconds / 2;
  const int probes = 4;
  const int interval = std::max(1, (seconds - idle) / probes);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof(probes));
}

// Whether the connection of `fd` still stands: it was not reset and its
// probes were answered. Reads the state only, so the socket's pending error
// stays for the caller's next read to report.
inline bool peerPresent(int fd) {
  if (fd < 0) return false;
  tcp_info info{};
  socklen_t length = sizeof(info);
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  return info.tcpi_state != TCP_CLOSE;
}

// Whether the peer of `fd` has acknowledged every byte sent on it, the end
// of a shut-down sending side included.
inline bool peerHasAll(int fd) { return fd >= 0 && unacknowledgedBytes(fd) == 0; }

}  // namespace quorlane

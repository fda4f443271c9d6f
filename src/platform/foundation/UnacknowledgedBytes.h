#pragma once
// How far a TCP peer is behind: the bytes sent on a socket that it has not
// acknowledged yet. Written is not taken: socket buffers on both sides can
// hold seconds or minutes of a slow printer's reading, so a wait for a
// printer counts what it acknowledges, not what went into the socket.

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <cstddef>

namespace quorlane {

// Bytes sent on the TCP socket `fd` that the peer has not acknowledged, the
// end of a shut-down sending side included; 0 when the socket cannot say.
inline size_t unacknowledgedBytes(int fd) {
  int queued = 0;
  if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<size_t>(queued);
}

}  // namespace quorlane

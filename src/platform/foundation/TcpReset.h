#pragma once
// Ending a TCP connection for a job the user stopped. A plain close sends
// the peer every byte still queued first, and a slow printer then prints
// what the user cancelled; a reset drops them.

#include <sys/socket.h>

namespace quorlane {

// Resets the connection of the TCP socket `fd` now: the bytes queued for the
// peer are dropped and the peer hears a reset, not an orderly end. The
// descriptor stays open and valid, so a wait on it elsewhere (or the owner's
// own close later) is not handed another file of the same number; its last
// close resets too, should the connection still stand then.
inline void resetConnection(int fd) {
  if (fd < 0) return;
  const linger reset{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
  // Dissolving the association resets the connection and drops the send
  // queue at once.
  sockaddr none{};
  none.sa_family = AF_UNSPEC;
  ::connect(fd, &none, sizeof(none));
}

}  // namespace quorlane

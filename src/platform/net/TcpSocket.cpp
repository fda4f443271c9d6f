#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/TcpReset.h"
#include "platform/foundation/UnacknowledgedBytes.h"

namespace quorlane::net {

namespace {

using namespace std::chrono_literals;

// A virtual clock moves only when a test advances it from another thread, so
// a wait on it looks at the clock again after every short slice of real time.
constexpr auto kVirtualSlice = 5ms;
// How often a send that waits for room looks whether the peer is still
// taking bytes: the socket reports room only once much of its queue has
// gone, which at a slow peer's pace can take longer than the idle limit.
constexpr auto kRecheck = 100ms;
// How often a wait for a silent peer's answer looks whether it is still there.
constexpr auto kPresenceLook = 1000ms;

std::string errorText(int error) { return std::strerror(error); }

}  // namespace

std::optional<sockaddr_in> resolveIPv4(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, sizeof(address));
  freeaddrinfo(found);
  address.sin_port = htons(port);
  return address;
}

std::string describe(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

TcpSocket::TcpSocket()
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TcpSocket::~TcpSocket() {
  watch_.reset();
  if (fd_ >= 0) ::close(fd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TcpSocket::carryJob(Clock::Duration idleLimit) {
  resetOnClose(fd_, true);
  watchPeer(fd_, std::chrono::duration_cast<std::chrono::seconds>(idleLimit));
}

void TcpSocket::endInOrder() { resetOnClose(fd_, false); }

void TcpSocket::cancel() {
  if (!cancelled_.exchange(true)) interrupt();
}

void TcpSocket::abort() {
  cancel();
  if (fd_ >= 0 && connected_) resetConnection(fd_);
}

void TcpSocket::interrupt() {
  uint64_t one = 1;
  if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof(one)) < 0) {
    // The counter cannot overflow from one write; nothing else can fail here.
  }
}

TcpSocket::Wait TcpSocket::waitFor(short events, Clock::TimePoint deadline, std::chrono::milliseconds recheck) {
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    if (cancelled_) return Wait::Cancelled;
    auto& clock = Clock::current();
    auto remaining = deadline - clock.now();
    if (remaining <= Clock::Duration::zero()) return Wait::TimedOut;
    if (clock.isVirtual()) remaining = std::min<Clock::Duration>(remaining, kVirtualSlice);
    if (recheck > std::chrono::milliseconds::zero()) {
      auto left = recheck - (std::chrono::steady_clock::now() - started);
      if (left <= Clock::Duration::zero()) return Wait::Recheck;
      remaining = std::min<Clock::Duration>(remaining, left);
    }
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    int n = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(ms, 60'000)));
    if (n < 0 && errno != EINTR) return Wait::Cancelled;
    if (n > 0 && fds[1].revents) {
      if (cancelled_) return Wait::Cancelled;
      uint64_t count;
      if (::read(wakeFd_, &count, sizeof(count)) < 0) {
        // Already drained by another wait.
      }
      return Wait::Interrupted;
    }
    if (n > 0 && fds[0].revents) return Wait::Ready;
  }
}

size_t TcpSocket::unacknowledged() const { return unacknowledgedBytes(fd_); }

bool TcpSocket::peerTookBytes(size_t& queued) const {
  const size_t now = unacknowledged();
  const bool took = now < queued;
  queued = now;
  return took;
}

std::optional<std::string> TcpSocket::startConnect(const sockaddr_in& address) {
  if (fd_ < 0 || wakeFd_ < 0) return "no socket available";
  if (cancelled_) return "cancelled";
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    connected_ = true;
    return std::nullopt;
  }
  if (errno == EINPROGRESS) return std::nullopt;
  return errorText(errno);
}

std::optional<std::string> TcpSocket::finishConnect() {
  int error = 0;
  socklen_t length = sizeof(error);
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) return errorText(error);
  connected_ = true;
  return std::nullopt;
}

std::optional<std::string> TcpSocket::connect(const sockaddr_in& address, Clock::Duration limit) {
  auto deadline = Clock::current().now() + limit;
  if (auto error = startConnect(address)) return error;
  if (connected_) return std::nullopt;
  switch (waitFor(POLLOUT, deadline)) {
    case Wait::Ready:
      return finishConnect();
    case Wait::TimedOut:
      return "connection timed out";
    case Wait::Cancelled:
    case Wait::Interrupted:
    case Wait::Recheck:  // not asked for here
      break;
  }
  return "cancelled";
}

void TcpSocket::connectAsync(const sockaddr_in& address, Clock::Duration limit,
                             std::function<void(std::optional<std::string>)> done) {
  asyncDone_ = std::move(done);
  if (auto error = startConnect(address); error || connected_) {
    // Reported from the run loop like every other outcome; the timer goes
    // with the socket, so a destroyed socket reports nothing.
    limitTimer_ = quorlane::Timer(Clock::Duration::zero(), [this, error] { finishAsync(error); });
    return;
  }
  watch_ = RunLoop::main().watchFd(fd_, G_IO_OUT | G_IO_ERR | G_IO_HUP, [this](unsigned) {
    finishAsync(finishConnect());
  });
  cancelWatch_ = RunLoop::main().watchFd(wakeFd_, G_IO_IN, [this](unsigned) {
    if (cancelled_) finishAsync("cancelled");
  });
  limitTimer_ = quorlane::Timer(limit, [this] { finishAsync("connection timed out"); });
}

void TcpSocket::finishAsync(std::optional<std::string> error) {
  watch_.reset();
  cancelWatch_.reset();
  limitTimer_.cancel();
  auto done = std::exchange(asyncDone_, nullptr);
  if (cancelled_) error = "cancelled";
  if (done) done(std::move(error));
}

std::optional<std::string> TcpSocket::sendAll(std::span<const uint8_t> bytes, Clock::Duration idleLimit,
                                              std::optional<Clock::TimePoint> deadline) {
  if (!connected_) return "not connected";
  // The limit counts from the last byte that moved, into the socket or out
  // of it to the peer, so a slow peer is never cut off while it reads.
  auto lastMoved = Clock::current().now();
  size_t queued = unacknowledged();
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (cancelled_) return "cancelled";
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      lastMoved = Clock::current().now();
      queued = unacknowledged();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errorText(errno);
    // Waits for room, counting what the peer takes meanwhile.
    for (bool room = false; !room;) {
      const auto now = Clock::current().now();
      if (peerTookBytes(queued)) lastMoved = now;
      auto until = lastMoved + idleLimit;
      if (deadline) until = std::min(until, *deadline);
      if (now >= until) return "send timed out";
      const auto wait = waitFor(POLLOUT, until, kRecheck);
      if (ended(wait)) return "cancelled";
      room = wait == Wait::Ready;
    }
  }
  return std::nullopt;
}

std::optional<std::string> TcpSocket::finishSending(Clock::Duration idleLimit, Clock::Duration closeLimit) {
  if (!connected_) return "not connected";
  if (cancelled_) return "cancelled";
  // Written is not yet printed: a printer that drops the job resets the
  // connection, and only a side that waits for the printer's end hears it.
  if (::shutdown(fd_, SHUT_WR) != 0) return errorText(errno);
  // The end of the sending side counts as one byte in the queue; a peer may
  // hang up once it has the last byte, before the end has reached it.
  constexpr size_t kEnd = 1;
  auto lastMoved = Clock::current().now();
  size_t queued = unacknowledged();
  std::optional<Clock::TimePoint> takenAt;
  uint8_t dropped[4096];
  for (;;) {
    if (cancelled_) return "cancelled";
    ssize_t n = ::recv(fd_, dropped, sizeof(dropped), 0);
    if (n == 0) {
      if (unacknowledged() <= kEnd) return std::nullopt;
      return "the peer closed the connection before taking every byte";
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errorText(errno);
    const auto now = Clock::current().now();
    if (peerTookBytes(queued)) lastMoved = now;
    if (queued <= kEnd && !takenAt) takenAt = now;
    const auto until = takenAt ? *takenAt + closeLimit : lastMoved + idleLimit;
    if (now >= until) return takenAt ? std::nullopt : std::optional<std::string>("send timed out");
    if (ended(waitFor(POLLIN, until, takenAt ? std::chrono::milliseconds::zero() : kRecheck))) return "cancelled";
  }
}

std::optional<std::string> TcpSocket::awaitTaken(Clock::Duration idleLimit) {
  if (!connected_) return "not connected";
  auto lastMoved = Clock::current().now();
  size_t queued = unacknowledged();
  while (queued > 0) {
    if (cancelled_) return "cancelled";
    const auto now = Clock::current().now();
    if (peerTookBytes(queued)) lastMoved = now;
    if (queued == 0) break;
    if (now >= lastMoved + idleLimit) return "send timed out";
    // Nothing to wait for but the peer's acknowledgements, which poll does
    // not report: it only ends the wait early when the connection breaks.
    const auto wait = waitFor(0, lastMoved + idleLimit, kRecheck);
    if (ended(wait)) return "cancelled";
    if (wait == Wait::Ready) {
      int error = 0;
      socklen_t length = sizeof(error);
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) return errorText(error);
      if (unacknowledged() > 0) return "the peer closed the connection before taking every byte";
    }
  }
  return std::nullopt;
}

TcpSocket::Received TcpSocket::receive(Clock::Duration limit, size_t maxBytes) {
  return receiveUntil(Clock::current().now() + limit, maxBytes, false);
}

TcpSocket::Received TcpSocket::awaitAnswer(size_t maxBytes) {
  return receiveUntil(Clock::TimePoint::max(), maxBytes, true);
}

TcpSocket::Received TcpSocket::receiveUntil(Clock::TimePoint deadline, size_t maxBytes, bool watching) {
  if (!connected_) return Nothing{};
  std::vector<uint8_t> buffer(std::max<size_t>(maxBytes, 1));
  for (;;) {
    if (cancelled_) return Nothing{};
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    if (n == 0 || (n < 0 && (errno == ECONNRESET || errno == EPIPE))) return Closed{};
    if (n < 0 && errno == EINTR) continue;
    // Probes that went unanswered end the connection with an error of their
    // own, and a connection that is gone may report none.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return watching ? Received{Closed{}} : Received{Nothing{}};
    if (watching && !peerPresent(fd_)) return Closed{};
    const auto wait = waitFor(POLLIN, deadline, watching ? kPresenceLook : std::chrono::milliseconds::zero());
    if (wait == Wait::Recheck) continue;
    if (wait != Wait::Ready) return Nothing{};
  }
}

}  // namespace quorlane::net

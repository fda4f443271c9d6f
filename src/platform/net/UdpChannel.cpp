#include "platform/net/UdpChannel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorlane::net {

namespace {
// A virtual clock moves only when a test advances it, so a wait on it looks
// at the clock again after every short slice of real time.
constexpr auto kVirtualSlice = std::chrono::milliseconds(5);
}  // namespace

UdpChannel::UdpChannel()
    : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

UdpChannel::~UdpChannel() {
  if (fd_ >= 0) ::close(fd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::optional<std::string> UdpChannel::connect(const sockaddr_in& peer) {
  if (fd_ < 0 || wakeFd_ < 0) return "no socket available";
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) != 0) return std::strerror(errno);
  return std::nullopt;
}

std::optional<std::string> UdpChannel::send(std::span<const uint8_t> datagram) {
  if (cancelled_) return "cancelled";
  if (::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) != ssize_t(datagram.size())) {
    return std::strerror(errno);
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> UdpChannel::receive(Clock::Duration limit) {
  const auto deadline = Clock::current().now() + limit;
  while (!cancelled_) {
    auto& clock = Clock::current();
    auto remaining = deadline - clock.now();
    if (remaining <= Clock::Duration::zero()) return std::nullopt;
    if (clock.isVirtual()) remaining = std::min<Clock::Duration>(remaining, kVirtualSlice);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, int(std::min<int64_t>(ms, 60'000))) <= 0 || !fds[0].revents) continue;
    std::vector<uint8_t> datagram(65536);
    const ssize_t got = ::recv(fd_, datagram.data(), datagram.size(), 0);
    // An ICMP refusal from the peer shows up as a failed read: keep waiting.
    if (got < 0) continue;
    datagram.resize(size_t(got));
    return datagram;
  }
  return std::nullopt;
}

void UdpChannel::cancel() {
  if (cancelled_.exchange(true)) return;
  uint64_t one = 1;
  if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof(one)) < 0) {
    // One write to a fresh counter cannot fail.
  }
}

}  // namespace quorlane::net

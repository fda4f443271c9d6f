#pragma once
// A listening TCP socket on 127.0.0.1 for tests that play the far end of a
// connection themselves: a printer that stays silent, answers oddly or hangs
// up halfway. Real peers serve every test they can; this serves the rest.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::test {

// A connected socket of the test's side; closed when destroyed.
class Peer {
 public:
  explicit Peer(int fd = -1) : fd_(fd) {}
  ~Peer() { close(); }
  Peer(Peer&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Peer& operator=(Peer&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Whatever arrives within `wait` (real time), up to `max` bytes; empty
  // when nothing came or the other side closed.
  std::vector<uint8_t> receive(std::chrono::milliseconds wait = std::chrono::seconds(5), size_t max = 65536) {
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return {};
    std::vector<uint8_t> bytes(max);
    ssize_t n = ::recv(fd_, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
  }
  // Exactly `count` bytes, or fewer when the other side closed or stalled.
  std::vector<uint8_t> receiveExactly(size_t count, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::vector<uint8_t> out;
    while (out.size() < count) {
      auto part = receive(wait, count - out.size());
      if (part.empty()) break;
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
  // Everything until the other side closes.
  std::vector<uint8_t> receiveAll(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    std::vector<uint8_t> out;
    for (;;) {
      auto part = receive(wait);
      if (part.empty()) return out;
      out.insert(out.end(), part.begin(), part.end());
    }
  }
  bool send(const std::vector<uint8_t>& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  bool send(const std::string& text) { return send(std::vector<uint8_t>(text.begin(), text.end())); }

 private:
  int fd_;
};

class LoopbackServer {
 public:
  // On `host` (another loopback address stands for another printer), at
  // `port` or, when 0, at a free one.
  explicit LoopbackServer(const std::string& host = "127.0.0.1", uint16_t port = 0) : host_(host) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(fd_, SOMAXCONN);  // room for a burst of concurrent clients
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackServer() { ::close(fd_); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t port() const { return port_; }
  std::string address() const { return host_ + ":" + std::to_string(port_); }

  // The next connection within `wait` (real time); invalid when none came.
  Peer accept(std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return Peer();
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return Peer(fd >= 0 ? fd : -1);
  }

  // The receive buffer of the connections it takes from now on, as
  // SO_RCVBUF sets it (the kernel doubles it for its own bookkeeping).
  void setReceiveBuffer(int bytes) { ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)); }

  // Ends a wait in accept() at once; no connection is taken afterwards.
  void stopAccepting() { ::shutdown(fd_, SHUT_RDWR); }

  // A port on 127.0.0.1 where nothing listens.
  static uint16_t closedPort() {
    LoopbackServer server;
    return server.port();  // closed again when `server` goes
  }

 private:
  std::string host_;
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace quorlane::test

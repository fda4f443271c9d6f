/*
 * Wraps a non-blocking IPv4 datagram socket driven by the main run loop. Sends and receives wait
 * in their own queues, and each queue runs one request at a time. The request at the front gets a
 * Timer for its limit and, when needed, a descriptor watch. Every step that can reach the delegate
 * is deferred through post() or dispatch::main and checked against the weak copy of self_, so
 * results never arrive inside the caller's own call or after destruction. close() drops both
 * queues and leaves only the close notice.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorlane::net {

namespace {

// Takes the errno value as an argument so callers can read errno right after the failing call,
// before another call changes it.
std::string errorText(int error) { return std::strerror(error); }

// Resolves `host` to an IPv4 socket address; numeric text needs no lookup.
bool resolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out, std::string& error) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  // Dotted numeric text fills sin_addr directly. Anything else goes to getaddrinfo, limited to
  // IPv4 datagram results.
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    // A zero return with an empty list still fails, with the text "no address".
    error = rc != 0 ? gai_strerror(rc) : "no address";
    return false;
  }
  // Only the first address found is used. The port was set above, because getaddrinfo gets no
  // service name.
  out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace

// self_ lives exactly as long as the object. Deferred closures keep weak copies of it. A refused
// socket() leaves fd_ at -1, so isClosed() is true from the start, and the errno text is kept for
// later send failures.
UdpSocket::UdpSocket(std::weak_ptr<UdpSocketDelegate> delegate)
    : delegate_(std::move(delegate)), self_(std::make_shared<UdpSocket*>(this)) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) openError_ = errorText(errno);
}

UdpSocket::~UdpSocket() {
  // Released first, so steps that are already posted find it expired and do nothing.
  self_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool UdpSocket::enableBroadcast(bool enable, std::string* error) {
  int on = enable ? 1 : 0;
  if (fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0) return true;
  // Reports "socket is closed" when there is no descriptor; otherwise the errno left by
  // setsockopt.
  if (error) *error = fd_ < 0 ? "socket is closed" : errorText(errno);
  return false;
}

bool UdpSocket::bindToPort(uint16_t port, const std::string& address, std::string* error) {
  sockaddr_in local{};
  std::string resolveError;
  // An empty address binds INADDR_ANY. Other text is resolved like a send host, so a name works
  // too.
  if (address.empty()) {
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (!resolveIPv4(address, port, local, resolveError)) {
    if (error) *error = resolveError;
    return false;
  }
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return true;
  if (error) *error = fd_ < 0 ? "socket is closed" : errorText(errno);
  return false;
}

uint16_t UdpSocket::localPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // A closed socket and a failed query both report 0.
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

// `step` is a pointer to a member function. It runs later on the main loop, and only if the socket
// still exists.
void UdpSocket::post(void (UdpSocket::*step)()) {
  std::weak_ptr<UdpSocket*> alive = self_;
  dispatch::main([alive, step] {
    if (auto self = alive.lock()) ((*self)->*step)();
  });
}

void UdpSocket::sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port, Clock::Duration timeout,
                         long tag) {
  if (isClosed()) {
    // A socket the system refused never sends; one the client closed stays silent.
    if (!closed_) {
      std::weak_ptr<UdpSocket*> alive = self_;
      // openError_ is copied into the closure now, so the report does not depend on the socket's
      // later state.
      dispatch::main([alive, tag, error = openError_] {
        auto self = alive.lock();
        if (!self) return;
        if (auto d = (*self)->delegate()) d->udpSocket_didNotSendDataWithTag(**self, tag, error);
      });
    }
    return;
  }
  sends_.push_back(Send{std::move(data), host, port, timeout, tag});
  // Starting is posted rather than called, so no delegate callback can come from inside sendData.
  post(&UdpSocket::maybeStartSend);
}

void UdpSocket::maybeStartSend() {
  // Only one send is in flight; sending_ stays true until endSend.
  if (sending_ || sends_.empty() || isClosed()) return;
  sending_ = true;
  std::weak_ptr<UdpSocket*> alive = self_;
  // The timer covers name resolution and any wait for the socket to become writable.
  sendTimer_ = Timer(sends_.front().timeout, [alive] {
    if (auto self = alive.lock()) (*self)->endSend(false, "Send operation timed out");
  });
  trySend();
}

void UdpSocket::trySend() {
  const Send& send = sends_.front();
  sockaddr_in to{};
  std::string error;
  // Resolution runs again on every attempt, including retries after the socket was full.
  if (!resolveIPv4(send.host, send.port, to, error)) {
    endSend(false, error);
    return;
  }
  ssize_t sent = ::sendto(fd_, send.data.data(), send.data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  if (sent >= 0) {
    endSend(true, {});
  } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
    // The send buffer is full: one watch is registered, and it calls trySend again when the socket
    // is writable. endSend removes it.
    if (!sendWatch_) sendWatch_ = RunLoop::main().watchFd(fd_, G_IO_OUT, [this](unsigned) { trySend(); });
  } else {
    endSend(false, errorText(errno));
  }
}

void UdpSocket::endSend(bool sent, const std::string& error) {
  // The send leaves the queue and its timer and watch are cleared before the delegate hears the
  // result, so a delegate that queues or closes sees no send in flight.
  Send send = std::move(sends_.front());
  sends_.pop_front();
  sending_ = false;
  sendTimer_.cancel();
  sendWatch_.reset();
  post(&UdpSocket::maybeStartSend);
  if (auto d = delegate()) {
    if (sent) {
      d->udpSocket_didSendDataWithTag(*this, send.tag);
    } else {
      d->udpSocket_didNotSendDataWithTag(*this, send.tag, error);
    }
  }
}

void UdpSocket::receiveWithTimeout(Clock::Duration timeout, long tag) {
  // On a closed socket a receive is dropped without any callback.
  if (isClosed()) return;
  receives_.push_back(Receive{timeout, tag});
  post(&UdpSocket::maybeStartReceive);
}

void UdpSocket::maybeStartReceive() {
  if (receiving_ || receives_.empty() || isClosed()) return;
  receiving_ = true;
  std::weak_ptr<UdpSocket*> alive = self_;
  receiveTimer_ = Timer(receives_.front().timeout, [alive] {
    if (auto self = alive.lock()) (*self)->endReceive(false, "Receive operation timed out");
  });
  receiveWatch_ = RunLoop::main().watchFd(fd_, G_IO_IN, [this](unsigned) { readAvailable(); });
  // Datagrams that waited in the socket while no receive ran are offered first.
  post(&UdpSocket::readAvailable);
}

void UdpSocket::readAvailable() {
  std::weak_ptr<UdpSocket*> alive = self_;
  // The buffer is big enough for any UDP datagram, so nothing is truncated.
  std::vector<uint8_t> buffer(65536);
  // Drains every datagram ready now. A refused datagram is dropped and the next one is read.
  while (receiving_ && !isClosed()) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 0) return;  // nothing more now (or an ICMP error of an earlier send)
    char host[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
    std::vector<uint8_t> datagram(buffer.begin(), buffer.begin() + got);
    // The tag is kept so the check after the delegate call can tell whether the same receive is
    // still being served.
    long tag = receives_.front().tag;
    bool accepted = false;
    if (auto d = delegate()) accepted = d->udpSocket_didReceiveData(*this, datagram, tag, host, ntohs(from.sin_port));
    // The delegate may have destroyed the socket, and then `this` may not be touched.
    if (!alive.lock()) return;  // the delegate released the socket
    // Ends the receive only if the delegate accepted and did not close the socket or end this
    // receive itself.
    if (accepted && receiving_ && receives_.front().tag == tag) {
      endReceive(true, {});
      return;
    }
  }
}

void UdpSocket::endReceive(bool accepted, const std::string& error) {
  // Guards against a timer firing after the receive already ended, or after close().
  if (!receiving_) return;
  Receive receive = receives_.front();
  receives_.pop_front();
  receiving_ = false;
  receiveTimer_.cancel();
  receiveWatch_.reset();
  post(&UdpSocket::maybeStartReceive);
  // An accepted receive gets no further callback, because didReceiveData already carried the
  // result.
  if (!accepted) {
    if (auto d = delegate()) d->udpSocket_didNotReceiveDataWithTag(*this, receive.tag, error);
  }
}

void UdpSocket::close() {
  // Calling it again does nothing. Queued requests are dropped without failure callbacks.
  if (closed_) return;
  closed_ = true;
  sendTimer_.cancel();
  receiveTimer_.cancel();
  sendWatch_.reset();
  receiveWatch_.reset();
  sends_.clear();
  receives_.clear();
  sending_ = receiving_ = false;
  if (fd_ >= 0) ::close(fd_);
  // With fd_ at -1, readAvailable loops stop and later sendData and receiveWithTimeout calls
  // report nothing.
  fd_ = -1;
  std::weak_ptr<UdpSocket*> alive = self_;
  dispatch::main([alive] {
    if (auto self = alive.lock()) {
      if (auto d = (*self)->delegate()) d->udpSocketDidClose(**self);
    }
  });
}

}  // namespace quorlane::net

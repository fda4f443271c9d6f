/*
 * Opens a TCP connection to an IPv4 "host:port", sends bytes over a shared TcpSocket, coalesces
 * small writes into a buffer, and reads replies from the printer. socket_, failure_ and
 * readInProgress_ share mutex_, and buffer_ has its own bufferMutex_. Each operation copies the
 * socket pointer under the lock and uses it outside the lock, so close() can take the socket away
 * and cancel it while another thread is still sending or reading. The first failure after a
 * connect is kept, and write(), finishSending() and awaitTaken() do nothing until the next connect
 * clears it.
 */
#include "connectivity/network/SocketConnection.h"

#include <atomic>
#include <charconv>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/http/HttpRequest.h"
#include "platform/net/TcpSocket.h"

namespace quorlane {

namespace {

// Identity of the most recently created connection; compared, never followed.
std::atomic<const SocketConnection*> liveConnection{nullptr};

// "host:port" → IPv4 socket address; logs why when there is none.
std::optional<sockaddr_in> addressFromText(const std::string& text) {
  // Exactly one colon is accepted: "printer:9100" passes, while "a:b:9100" and "printer" fail
  // here.
  auto colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
    QLOG_ERROR("error: unexpected address format {}", text);
    return std::nullopt;
  }
  unsigned port = 0;
  auto portText = text.substr(colon + 1);
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // A port such as "host:abc" or an empty one after the colon fails to parse, and "host:70000" is
  // rejected before the narrowing cast below can wrap it to 4464.
  if (ec != std::errc() || port > 65535) {
    QLOG_ERROR("error: unexpected address format {}", text);
    return std::nullopt;
  }
  // The host is everything before the colon, and a failed lookup returns nullopt to the caller.
  auto address = net::resolveIPv4(text.substr(0, colon), static_cast<uint16_t>(port));
  if (!address) QLOG_INFO("getaddrinfo failed");
  return address;
}

}  // namespace

SocketConnection::SocketConnection() {
  // Reserved once, so buffer_ does not reallocate as writes accumulate up to the capacity.
  buffer_.reserve(kBufferCapacity);
  // A newer connection replaces this reference, and isLive() on the older ones then answers false.
  liveConnection = this;
}

SocketConnection::~SocketConnection() {
  close();
  liveConnection = nullptr;
}

Clock::Duration SocketConnection::writeLimit() { return defaultIdleLimit(); }

bool SocketConnection::isLive() const { return liveConnection.load() == this; }

std::shared_ptr<net::TcpSocket> SocketConnection::socket() const {
  std::lock_guard lock(mutex_);
  return socket_;
}

std::optional<std::string> SocketConnection::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void SocketConnection::recordFailure(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = text;
}

void SocketConnection::clearFailure() {
  std::lock_guard lock(mutex_);
  failure_.reset();
}

std::shared_ptr<net::TcpSocket> SocketConnection::prepareSocket(const std::string& address, sockaddr_in& target) {
  // The previous socket is cancelled and dropped before a new one exists, and its failure is
  // cleared so it cannot block writes on the new connection.
  close();
  clearFailure();
  auto resolved = addressFromText(address);
  if (!resolved) {
    // An unresolvable address is recorded as the failure, so failure() reports it to the sender.
    finishConnect("no IPv4 address for " + address);
    return nullptr;
  }
  target = *resolved;
  auto socket = std::make_shared<net::TcpSocket>();
  socket->carryJob(writeLimit());
  std::lock_guard lock(mutex_);
  // socket_ is set only once the socket is fully prepared, so socket() on another thread sees
  // either the null pointer left by close() or the finished socket.
  socket_ = socket;
  return socket;
}

void SocketConnection::finishConnect(const std::optional<std::string>& error) {
  if (error) {
    QLOG_ERROR("connection error: {}", *error);
    // recordFailure keeps only the first error, so a later one never overwrites the cause.
    recordFailure(*error);
  } else {
    QLOG_INFO("connection success");
  }
}

void SocketConnection::connectToAddress(const std::string& address) {
  sockaddr_in target;
  auto socket = prepareSocket(address, target);
  if (!socket) return;
  finishConnect(socket->connect(target, kConnectLimit));
}

void SocketConnection::connectToAddress(const std::string& address, std::function<void()> done) {
  sockaddr_in target;
  auto socket = prepareSocket(address, target);
  if (!socket) {
    // done still runs on the main thread when resolution fails, so the caller always hears that
    // the attempt ended.
    dispatch::main(std::move(done));
    return;
  }
  // The socket keeps the completion, and with it this connection, alive
  // until the attempt ends; a later close() ends it at once.
  socket->connectAsync(target, kConnectLimit,
                       [self = shared_from_this(), done = std::move(done)](std::optional<std::string> error) {
                         self->finishConnect(error);
                         done();
                       });
}

bool SocketConnection::write(std::span<const uint8_t> bytes) {
  auto socket = this->socket();
  if (!socket) {
    QLOG_INFO("Socket connection: write without a socket");
    return false;
  }
  if (failure()) return false;  // a broken connection is not tried again
  if (auto error = socket->sendAll(bytes, writeLimit())) {
    recordFailure(*error);
    return false;
  }
  return true;
}

void SocketConnection::writeBuffered(std::span<const uint8_t> bytes) {
  std::lock_guard lock(bufferMutex_);
  // For example, with 1000 bytes queued and 100 new bytes, 1100 exceeds 1024, so the 1000 bytes
  // are sent first and 100 stay queued. A single 2000-byte write into an empty queue is queued
  // whole. A failed send is recorded by write() and shows up through failure().
  if (buffer_.size() + bytes.size() > kBufferCapacity && !buffer_.empty()) {
    write(buffer_);
    buffer_.clear();
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

bool SocketConnection::flush() {
  // The lock is held across the send, so writeBuffered() on another thread waits instead of
  // changing buffer_ mid-send.
  std::lock_guard lock(bufferMutex_);
  if (buffer_.empty()) return false;
  bool sent = write(buffer_);
  buffer_.clear();
  return sent;
}

bool SocketConnection::finishSending() {
  // The result of flush() is not needed here: a failed send is already recorded and is caught by
  // failure() on the next line.
  flush();
  auto socket = this->socket();
  if (!socket || failure()) return false;
  if (auto error = socket->finishSending(writeLimit(), kCloseLimit)) {
    recordFailure(*error);
    return false;
  }
  return true;
}

bool SocketConnection::awaitTaken() {
  auto socket = this->socket();
  if (!socket || failure()) return false;
  if (auto error = socket->awaitTaken(writeLimit())) {
    recordFailure(*error);
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> SocketConnection::read() { return read(kReadLimit); }

std::optional<std::vector<uint8_t>> SocketConnection::read(Clock::Duration limit) { return receive(limit); }

std::optional<std::vector<uint8_t>> SocketConnection::awaitAnswer() { return receive(std::nullopt); }

std::optional<std::vector<uint8_t>> SocketConnection::receive(std::optional<Clock::Duration> limit) {
  auto socket = this->socket();
  if (!socket || !socket->connected() || socket->cancelled()) {
    QLOG_WARN("Socket connection: read failed, because the socket is invalid.");
    return std::nullopt;
  }
  {
    // readInProgress_ tells cancelRead() whether there is a wait to interrupt.
    std::lock_guard lock(mutex_);
    readInProgress_ = true;
  }
  // With no limit, the socket's awaitAnswer() waits for as long as the peer keeps the connection
  // open.
  auto received = limit ? socket->receive(*limit) : socket->awaitAnswer();
  {
    std::lock_guard lock(mutex_);
    readInProgress_ = false;
  }
  if (auto* bytes = std::get_if<std::vector<uint8_t>>(&received)) return std::move(*bytes);
  // A closed peer yields empty bytes and a recorded failure, unlike nullopt, which means a timeout
  // or an interrupted wait.
  if (std::holds_alternative<net::TcpSocket::Closed>(received)) {
    QLOG_WARN(
        "Socket connection: received 0 bytes. The printer has probably closed the connection, and the socket is "
        "invalid.");
    recordFailure("the printer closed the connection");
    return std::vector<uint8_t>{};
  }
  return std::nullopt;
}

void SocketConnection::cancelRead() {
  std::lock_guard lock(mutex_);
  // When no read is waiting, there is nothing to interrupt.
  if (!readInProgress_ || !socket_) return;
  QLOG_INFO("stopping runloop");
  socket_->interrupt();
}

void SocketConnection::abort() {
  // The socket is used before close(), because close() clears socket_.
  if (auto socket = this->socket()) socket->abort();
  close();
}

void SocketConnection::endInOrder() {
  if (auto socket = this->socket()) socket->endInOrder();
  close();
}

void SocketConnection::close() {
  // This must come first, while socket_ is still set; otherwise cancelRead() would find no socket
  // to interrupt.
  cancelRead();
  std::shared_ptr<net::TcpSocket> socket;
  {
    std::lock_guard lock(mutex_);
    // Moving the pointer out leaves socket_ null, so later calls see no socket.
    socket = std::move(socket_);
  }
  // A send or read still running on another thread holds the socket until it
  // returns; cancelling makes it return now.
  if (socket) socket->cancel();
}

}  // namespace quorlane

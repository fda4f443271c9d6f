#include "sources/mail/ImapConnection.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/TlsStream.h"

namespace quorlane {

namespace {
constexpr size_t kReadChunk = size_t{64} << 10;
// What one read event takes at most: a server that sends faster than the
// client parses leaves the rest in the socket for the next event, so memory
// holds no more than this at a time.
constexpr size_t kReadPerEvent = size_t{1} << 20;
constexpr const char* kStartTlsTag = "S";
constexpr const char* kCapabilityTag = "C";
constexpr unsigned kReadEvents = G_IO_IN | G_IO_HUP | G_IO_ERR;

// Whether a capability list ("* CAPABILITY ..." or a greeting's
// "[CAPABILITY ...]") names STARTTLS.
bool offersStartTls(std::string_view line) {
  const std::string lower = lowercase(line);
  constexpr std::string_view kWord = "starttls";
  for (size_t at = 0; (at = lower.find(kWord, at)) != std::string::npos; at += kWord.size()) {
    size_t after = at + kWord.size();
    bool startsWord = at > 0 && lower[at - 1] == ' ';
    bool endsWord = after == lower.size() || lower[after] == ' ' || lower[after] == ']';
    if (startsWord && endsWord) return true;
  }
  return false;
}
}  // namespace

ImapConnection::ImapConnection(std::weak_ptr<ImapConnectionDelegate> delegate) : delegate_(std::move(delegate)) {}

ImapConnection::~ImapConnection() { close(); }

void ImapConnection::retire(std::unique_ptr<RunLoop::FdWatch> watch) {
  // A watch may be let go from inside its own handler: destroy it later.
  if (!watch) return;
  std::shared_ptr<RunLoop::FdWatch> held(std::move(watch));
  RunLoop::main().post([held] {});
}

std::unique_ptr<RunLoop::FdWatch> ImapConnection::makeWatch(unsigned events) {
  std::weak_ptr<bool> token = socketToken_;
  return RunLoop::main().watchFd(fd_, events, [this, token](unsigned revents) {
    if (token.expired()) return;
    handleEvent(revents);
  });
}

void ImapConnection::connectToHost(const std::string& host, int port, int security) {
  close();
  host_ = host;
  tlsMode_ = security == kSecurityNone     ? Tls::IfOffered
             : port == kImplicitTlsPort      ? Tls::Implicit
                                             : Tls::Required;
  socketToken_ = std::make_shared<bool>(true);
  state_ = State::Connecting;
  auto address = port > 0 && port <= 65535 ? net::resolveIPv4(host, static_cast<uint16_t>(port)) : std::nullopt;
  if (!address) {
    fail("Cannot find the server " + host);
    return;
  }
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    fail(std::strerror(errno));
    return;
  }
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 && errno != EINPROGRESS) {
    fail(std::strerror(errno));
    return;
  }
  readWatch_ = makeWatch(kReadEvents);
  updateWriteWatch();
}

void ImapConnection::close() {
  retire(std::move(readWatch_));
  retire(std::move(writeWatch_));
  socketToken_.reset();
  tls_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writeQueue_.clear();
  firstOffset_ = 0;
  setupBuffer_.clear();
  startTlsOffered_ = false;
  wantWriteForTls_ = false;
  state_ = State::Closed;
}

void ImapConnection::write(std::string data) {
  if (data.empty()) return;
  writeQueue_.push_back(std::move(data));
  if (state_ == State::Open) flushWrites();
}

void ImapConnection::fail(std::string text) {
  // Errors reach the delegate on a later turn of the loop, as stream events
  // do, never inside the call that caused them.
  close();
  state_ = State::Failed;
  std::weak_ptr<ImapConnectionDelegate> weakDelegate = delegate_;
  RunLoop::main().post([weakDelegate, text = std::move(text)] {
    if (auto delegate = weakDelegate.lock()) delegate->imapConnection_Error(text);
  });
}

void ImapConnection::updateWriteWatch() {
  if (fd_ < 0) return;
  bool need = state_ == State::Connecting || wantWriteForTls_ || (state_ == State::Open && !writeQueue_.empty());
  if (need && !writeWatch_) writeWatch_ = makeWatch(G_IO_OUT);
  if (!need && writeWatch_) retire(std::move(writeWatch_));
}

void ImapConnection::handleEvent(unsigned events) {
  auto token = std::weak_ptr<bool>(socketToken_);
  switch (state_) {
    case State::Connecting:
      finishTcpConnect();
      break;
    case State::Handshaking:
      continueHandshake();
      break;
    default:
      if (events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) readAvailable();
      if (!token.expired() && (events & G_IO_OUT)) {
        if (wantWriteForTls_) {
          wantWriteForTls_ = false;
          readAvailable();
        }
        if (!token.expired() && state_ == State::Open) flushWrites();
      }
  }
  if (!token.expired()) updateWriteWatch();
}

void ImapConnection::finishTcpConnect() {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error == EINPROGRESS || error == EALREADY) return;
  if (error != 0) {
    fail(std::strerror(error));
    return;
  }
  if (tlsMode_ == Tls::Implicit) {
    startTls();
  } else {
    state_ = State::AwaitGreeting;
  }
}

void ImapConnection::startTls() {
  tls_ = std::make_unique<net::TlsStream>(fd_, host_, env::text(kCaFileVariable, ""));
  if (!tls_->error().empty()) {
    fail(tls_->error());
    return;
  }
  state_ = State::Handshaking;
  continueHandshake();
}

void ImapConnection::continueHandshake() {
  wantWriteForTls_ = false;
  switch (tls_->handshake()) {
    case net::TlsStream::Status::Done:
      // After STARTTLS the greeting is behind us; implicit TLS waits for it.
      if (tlsMode_ == Tls::Implicit) {
        state_ = State::AwaitGreeting;
      } else {
        openSession();
      }
      break;
    case net::TlsStream::Status::WantRead:
      break;
    case net::TlsStream::Status::WantWrite:
      wantWriteForTls_ = true;
      break;
    case net::TlsStream::Status::Closed:
      fail("Connection closed");
      break;
    case net::TlsStream::Status::Failed:
      fail(tls_->error());
      break;
  }
  updateWriteWatch();
}

void ImapConnection::readAvailable() {
  Bytes data;
  bool closed = false;
  std::optional<std::string> error;
  while (data.size() < kReadPerEvent) {
    if (tls_) {
      auto status = tls_->read(data, kReadChunk);
      if (status == net::TlsStream::Status::Done) continue;
      if (status == net::TlsStream::Status::WantWrite) wantWriteForTls_ = true;
      if (status == net::TlsStream::Status::Closed) closed = true;
      if (status == net::TlsStream::Status::Failed) error = tls_->error();
      break;
    }
    size_t before = data.size();
    data.resize(before + kReadChunk);
    ssize_t got = ::recv(fd_, data.data() + before, kReadChunk, 0);
    data.resize(before + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got > 0) continue;
    if (got == 0) {
      closed = true;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = std::strerror(errno);
    }
    break;
  }
  auto token = std::weak_ptr<bool>(socketToken_);
  const bool full = data.size() >= kReadPerEvent;
  if (!data.empty()) {
    if (state_ == State::Open) {
      if (auto delegate = this->delegate()) delegate->imapConnection_GotData(data);
    } else {
      consumeSetupBytes(std::move(data));
    }
  }
  // The delegate may have closed or replaced the connection meanwhile.
  if (token.expired()) return;
  if (full && !error && !closed) {
    // More may wait, in the socket or in the TLS layer's buffer, which wakes
    // no watch: read on at the next turn of the loop.
    RunLoop::main().post([this, token] {
      if (!token.expired()) readAvailable();
    });
    return;
  }
  if (error) {
    fail(*error);
  } else if (closed) {
    bool wasOpen = state_ == State::Open;
    close();
    if (!wasOpen) {
      fail("Connection closed");
      return;
    }
    if (auto delegate = this->delegate()) delegate->imapConnection_ClosedByServer();
  }
}

void ImapConnection::consumeSetupBytes(Bytes bytes) {
  setupBuffer_.append(bytes.begin(), bytes.end());
  while (state_ == State::AwaitGreeting || state_ == State::AwaitCapability || state_ == State::AwaitStartTls) {
    size_t end = setupBuffer_.find("\r\n");
    if (end == std::string::npos) return;
    if (state_ == State::AwaitGreeting && tls_) {
      // Behind implicit TLS the greeting and whatever follows it are the
      // session's first bytes.
      openSession();
      return;
    }
    std::string line = setupBuffer_.substr(0, end);
    setupBuffer_.erase(0, end + 2);
    handleLine(line);
  }
}

void ImapConnection::handleLine(std::string_view line) {
  if (state_ == State::AwaitGreeting) {
    if (!line.starts_with("* OK")) {
      fail("The server refused the connection: " + std::string(line));
      return;
    }
    if (tlsMode_ == Tls::Required) {
      chooseStartTls(true);
    } else if (line.find("[CAPABILITY ") != std::string_view::npos) {
      chooseStartTls(offersStartTls(line));
    } else {
      // The greeting does not say what the server offers: ask.
      state_ = State::AwaitCapability;
      sendRaw(std::string(kCapabilityTag) + " CAPABILITY\r\n");
    }
    return;
  }
  if (state_ == State::AwaitCapability) {
    if (line.starts_with("* CAPABILITY ")) startTlsOffered_ = offersStartTls(line);
    // A server that refuses the question offers nothing it could name.
    if (line.starts_with(std::string(kCapabilityTag) + " ")) chooseStartTls(std::exchange(startTlsOffered_, false));
    return;
  }
  // Untagged lines before the answer (capabilities) change nothing.
  if (line.starts_with("* ")) return;
  std::string okPrefix = std::string(kStartTlsTag) + " OK";
  if (!line.starts_with(okPrefix)) {
    fail("The server offers no secure connection: " + std::string(line));
    return;
  }
  // Bytes that came in the clear after the answer must not count as
  // protected ones.
  setupBuffer_.clear();
  startTls();
}

void ImapConnection::chooseStartTls(bool offered) {
  if (offered) {
    state_ = State::AwaitStartTls;
    sendRaw(std::string(kStartTlsTag) + " STARTTLS\r\n");
    return;
  }
  // No encryption on offer: the user's "None" lets the session go in clear.
  openSession();
}

void ImapConnection::openSession() {
  state_ = State::Open;
  Bytes first(setupBuffer_.begin(), setupBuffer_.end());
  setupBuffer_.clear();
  auto token = std::weak_ptr<bool>(socketToken_);
  auto delegate = this->delegate();
  if (delegate) delegate->imapConnection_Connected();
  if (delegate && !token.expired() && !first.empty()) delegate->imapConnection_GotData(first);
}

void ImapConnection::sendRaw(const std::string& line) {
  // Sent before TLS starts: the line is short and the socket's buffer empty.
  ssize_t sent = ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
  if (sent != static_cast<ssize_t>(line.size())) fail("Cannot write to the server");
}

void ImapConnection::flushWrites() {
  while (!writeQueue_.empty()) {
    const std::string& first = writeQueue_.front();
    std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(first.data()) + firstOffset_,
                                  first.size() - firstOffset_);
    size_t written = 0;
    if (tls_) {
      auto status = tls_->write(rest, written);
      if (status == net::TlsStream::Status::Failed || status == net::TlsStream::Status::Closed) {
        fail(status == net::TlsStream::Status::Failed ? tls_->error() : "Connection closed");
        return;
      }
      if (status == net::TlsStream::Status::WantRead) return;
    } else {
      ssize_t sent = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        fail(std::strerror(errno));
        return;
      }
      written = static_cast<size_t>(sent);
    }
    firstOffset_ += written;
    if (firstOffset_ < first.size()) break;
    writeQueue_.pop_front();
    firstOffset_ = 0;
  }
  updateWriteWatch();
}

}  // namespace quorlane

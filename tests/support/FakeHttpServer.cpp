/*
 * Runs a loopback HTTP/1.1 server. A thread started by the constructor accepts connections in
 * serve(), and answer() reads one request per connection through a Channel (plain or TLS), records
 * it under mutex_, hands it to the handler and writes the reply with "Connection: close". A
 * concurrent server gives each connection a worker thread, joined only when serve() stops;
 * otherwise connections are answered one after another on the serving thread. A reply can be
 * withheld, or sent in two halves with a wait or a callback between them.
 */
#include "support/FakeHttpServer.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

namespace quorlane::test {

namespace {

// The reason phrase of the status line; any status not listed, such as 401 or 503, goes out as
// "<number> Status".
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

// Borrows the Peer from answer() and owns only the TLS session, which its destructor shuts down
// and frees on whichever path answer() returns.
struct FakeHttpServer::Channel {
  Peer& peer;
  std::chrono::milliseconds patience;
  SSL* tls = nullptr;

  ~Channel() {
    if (tls) {
      SSL_shutdown(tls);
      SSL_free(tls);
    }
  }
  // Whatever arrives next; empty when the other side closed or stalled.
  std::string receive() {
    // Without TLS, each read waits up to patience for more data.
    if (!tls) {
      auto part = peer.receive(patience);
      return std::string(part.begin(), part.end());
    }
    char buffer[16384];
    // With TLS the wait comes from the socket's receive timeout set in answer(); a timeout, a
    // close or an error all give n <= 0 and so an empty string, which readRequest takes as the end
    // of the connection.
    int n = SSL_read(tls, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  void send(const std::string& text) {
    if (!tls) {
      peer.send(text);
      return;
    }
    // A failed write, such as to a client that hung up, goes unnoticed; SIGPIPE is blocked on
    // every serving thread.
    SSL_write(tls, text.data(), static_cast<int>(text.size()));
  }
};

std::optional<std::string> FakeHttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

FakeHttpServer::FakeHttpServer(Handler handler, std::optional<TlsIdentity> tls, bool concurrent)
    : handler_(std::move(handler)), concurrent_(concurrent) {
  if (tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // A certificate or key that cannot be loaded fails the current test but does not stop the
    // server from starting.
    if (SSL_CTX_use_certificate_chain_file(context, tls->certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      ADD_FAILURE() << "the test server's certificate or key cannot be read";
    }
    tlsContext_ = context;
  }
  thread_ = std::thread([this] {
    // A client that hangs up on a TLS answer makes the write fail rather
    // than end the test program; the threads that answer inherit the mask.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    serving_.count_down();
    serve();
  });
  // Returns only once the serving thread has blocked SIGPIPE and is about to serve.
  serving_.wait();
}

FakeHttpServer::~FakeHttpServer() {
  // serve() sees the flag within one 50 ms accept wait, joins its workers and returns; the TLS
  // context is freed only after that, since workers still use it.
  stopping_ = true;
  thread_.join();
  if (tlsContext_) SSL_CTX_free(static_cast<SSL_CTX*>(tlsContext_));
}

std::vector<FakeHttpRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeHttpServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void FakeHttpServer::serve() {
  while (!stopping_) {
    // The 50 ms limit lets the loop notice stopping_ even when no client connects.
    Peer peer = listener_.accept(std::chrono::milliseconds(50));
    if (!peer.valid()) continue;
    if (!concurrent_) {
      answer(peer);
      continue;
    }
    // Workers pile up in workers_ for the server's lifetime; each connection's Peer moves into its
    // own thread.
    workers_.emplace_back([this, peer = std::move(peer)]() mutable { answer(peer); });
  }
  for (auto& worker : workers_) worker.join();
}

void FakeHttpServer::answer(Peer& peer) {
  // Patience is read once per connection, so setPatience affects only connections answered later.
  Channel channel{peer, patience_.load()};
  if (tlsContext_) {
    const auto wait = channel.patience.count();
    // A patience of 1500 ms, for example, becomes 1 s and 500000 µs.
    timeval limit{static_cast<time_t>(wait / 1000), static_cast<suseconds_t>(wait % 1000 * 1000)};
    setsockopt(peer.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    channel.tls = SSL_new(static_cast<SSL_CTX*>(tlsContext_));
    SSL_set_fd(channel.tls, peer.fd());
    // A client that refuses the certificate ends here.
    if (SSL_accept(channel.tls) != 1) return;
  }
  auto request = readRequest(channel);
  // A connection that closes or stalls before a full request arrives is neither recorded nor
  // handed to the handler.
  if (!request) return;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(*request);
  }
  FakeHttpResponse response = handler_(*request);
  // A hang-up answer is recorded but writes nothing; the Channel ends any TLS session as it goes
  // out of scope.
  if (response.hangUp) return;
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n" +
                     "Content-Type: " + response.contentType + "\r\n" +
                     "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "Connection: close\r\n\r\n";
  // When several are set, halfwayThenHangUp wins over halfwayHold, which wins over
  // halfwayUntilHangUp. A 1001-byte body goes out as the head with 500 bytes, then 501 bytes.
  if (response.halfwayUntilHangUp || response.halfwayHold || response.halfwayThenHangUp) {
    size_t half = response.body.size() / 2;
    channel.send(head + response.body.substr(0, half));
    if (response.halfwayThenHangUp) {
      response.halfwayThenHangUp();
      return;
    }
    if (response.halfwayHold) {
      response.halfwayHold();
    } else {
      // The client sends nothing more on this connection until it closes it.
      pollfd hangUp{peer.fd(), POLLIN | POLLRDHUP, 0};
      // Ends when the client writes or closes the connection, when poll fails, or when the server
      // stops; the second half is then sent anyway.
      while (!stopping_ && ::poll(&hangUp, 1, 50) == 0) {
      }
    }
    channel.send(response.body.substr(half));
    return;
  }
  channel.send(head + response.body);
}

std::optional<FakeHttpRequest> FakeHttpServer::readRequest(Channel& channel) {
  std::string data;
  size_t headEnd = std::string::npos;
  // Reads until the blank line that ends the head; bytes after it are the start of the body.
  while (headEnd == std::string::npos) {
    auto part = channel.receive();
    if (part.empty()) return std::nullopt;
    data += part;
    headEnd = data.find("\r\n\r\n");
  }
  FakeHttpRequest request;
  std::string head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  auto firstSpace = requestLine.find(' ');
  auto secondSpace = requestLine.find(' ', firstSpace + 1);
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  // Each pass takes the line after lineEnd; a line without a colon is skipped, and only leading
  // spaces of a value are removed.
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    size_t next = head.find("\r\n", lineEnd + 2);
    std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    if (auto colon = line.find(':'); colon != std::string::npos) {
      auto value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      request.headers.emplace_back(line.substr(0, colon), value);
    }
    lineEnd = next;
  }
  size_t length = 0;
  if (auto text = request.header("Content-Length")) length = std::strtoul(text->c_str(), nullptr, 10);
  request.body = data.substr(headEnd + 4);
  // Reads until at least length bytes have arrived; anything sent beyond that stays in the body.
  while (request.body.size() < length) {
    auto part = channel.receive();
    if (part.empty()) return std::nullopt;
    request.body += part;
  }
  return request;
}

}  // namespace quorlane::test

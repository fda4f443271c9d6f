#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the fakes of services that have
// no real implementation to run here. It serves on a thread of its own, one
// request per connection, and hands every request to a handler; a handler
// may also answer by hanging up.

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

struct FakeHttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers = {};
  std::string body;
  // The first value of a header, matched without regard to case.
  std::optional<std::string> header(const std::string& name) const;
  std::string path() const { return target.substr(0, target.find('?')); }
};

struct FakeHttpResponse {
  int status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  bool hangUp = false;  // close the connection without an answer
  // Further header lines (a redirect's "Location").
  std::vector<std::pair<std::string, std::string>> headers = {};
  // When set, the first half of the body is sent, and the rest only once
  // the client has hung up: a download that stalls half-way until the user
  // cancels it or the client's idle limit runs out, however long that takes.
  bool halfwayUntilHangUp = false;
  // When set, runs between the halves instead: a test holds the answer
  // half-sent until it lets go.
  std::function<void()> halfwayHold = {};
  // When set, runs between the halves, and the connection is then closed:
  // an answer cut off half-way, once the test lets it.
  std::function<void()> halfwayThenHangUp = {};

  static FakeHttpResponse hangingUp() {
    FakeHttpResponse response;
    response.hangUp = true;
    return response;
  }
};

// The certificate and key an HTTPS server presents.
struct TlsIdentity {
  std::string certificateFile;
  std::string keyFile;
};

class FakeHttpServer {
 public:
  using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

  // A concurrent server answers each connection on a thread of its own, so
  // that slow answers overlap and may finish in any order.
  explicit FakeHttpServer(Handler handler, std::optional<TlsIdentity> tls = std::nullopt, bool concurrent = false);
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  // "127.0.0.1:port"
  std::string address() const { return listener_.address(); }
  // How long it waits for more of a request before it drops the connection
  // (5 s unless set), for printers that pause while they read; with TLS, for
  // every read of the connection.
  void setPatience(std::chrono::milliseconds wait) { patience_ = wait; }
  std::vector<FakeHttpRequest> requests() const;
  void clearRequests();

 private:
  // Reads and writes one connection, in the clear or through TLS.
  struct Channel;

  void serve();
  void answer(Peer& peer);
  std::optional<FakeHttpRequest> readRequest(Channel& channel);

  Handler handler_;
  std::atomic<std::chrono::milliseconds> patience_{std::chrono::seconds(5)};
  void* tlsContext_ = nullptr;  // SSL_CTX
  LoopbackServer listener_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<FakeHttpRequest> requests_;
  bool concurrent_;
  std::vector<std::thread> workers_;  // the concurrent answers, joined by serve()
  // Counted down once the server's thread is at work: the constructor returns
  // with it waiting for connections, so a test that forks next hands its child
  // no lock the thread held while it started.
  std::latch serving_{1};
  std::thread thread_;
};

}  // namespace quorlane::test

#pragma once
// A loopback TCP peer that misbehaves on purpose, for every client that talks
// to a printer or a service: in "silent" mode it accepts and never says a
// word (nor reads, so a sender's buffers fill); in "drip" mode it reads one
// byte per `interval` and answers one: the bytes of `opening`, then `filler`
// for ever, so neither the request nor the answer ever ends and a client can
// only end it with a deadline of its own. It serves connections until it
// is destroyed, and counts them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorlane::test {

// Under a virtual clock: moves time on by `span` a second at a time, turning
// the main run loop for a moment of real time after each second so what a
// dripping peer sent in between arrives as it would have.
void passTimeWithPeer(std::chrono::seconds span);

class MisbehavingPeer {
 public:
  enum class Mode { Silent, Drip };

  // An HTTP answer whose header line never ends.
  static constexpr const char* kHttpOpening = "HTTP/1.1 200 OK\r\nX-Slow: ";

  explicit MisbehavingPeer(Mode mode, std::string opening = kHttpOpening,
                           std::chrono::milliseconds interval = std::chrono::seconds(1), char filler = 'a');
  ~MisbehavingPeer();
  MisbehavingPeer(const MisbehavingPeer&) = delete;
  MisbehavingPeer& operator=(const MisbehavingPeer&) = delete;

  uint16_t port() const { return port_; }
  // "127.0.0.1:port".
  std::string address() const;
  // "http://127.0.0.1:port".
  std::string url() const { return "http://" + address(); }
  // How many connections it has accepted.
  int connections() const { return connections_.load(); }
  // Bytes it has dripped over all connections.
  size_t bytesSent() const { return sent_.load(); }
  // Whether a client's bytes have reached it yet, read or not.
  bool heardFromClient() const { return heard_.load(); }
  // Whether every accepted connection was closed by the client.
  bool allClosedByClient() const;
  // Waits in real time, the main run loop turning and the clock standing,
  // until what the client sent has stopped piling up unread for `quiet`, so
  // a client that makes its data as it goes has filled the socket buffers
  // before time passes. False if it still grew after `limit`.
  bool awaitClientStalled(std::chrono::milliseconds quiet, std::chrono::seconds limit);

  static const char* name(Mode mode) { return mode == Mode::Silent ? "silent" : "drip"; }

 private:
  void acceptLoop();
  void serve(int fd);
  void noteUnread(int fd);

  Mode mode_;
  std::string opening_;
  std::chrono::milliseconds interval_;
  char filler_;
  int listenFd_ = -1;
  int wakeFd_ = -1;  // an eventfd that ends every wait when written
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closedByClient_{0};
  std::atomic<size_t> sent_{0};
  std::atomic<bool> heard_{false};
  std::atomic<size_t> unread_{0};  // what the newest connection holds unread
  std::mutex threadsMutex_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace quorlane::test

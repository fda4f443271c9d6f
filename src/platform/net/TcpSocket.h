#pragma once
// An IPv4 TCP stream socket with time limits on every wait.
//
// The blocking calls (connect, sendAll, receive) serve worker threads; every
// limit is a span of Clock time, so tests that install a virtual clock can let
// a silent peer time out without waiting for it. cancel() ends a wait on
// another thread at once. connectAsync() runs on the main run loop, for
// callers that must not block it.

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane::net {

// Resolves `host` (a name or a dotted address) to its first IPv4 address with
// `port`; none when it has no IPv4 address.
std::optional<sockaddr_in> resolveIPv4(const std::string& host, uint16_t port);
// "a.b.c.d:port" of an address.
std::string describe(const sockaddr_in& address);

class TcpSocket {
 public:
  // What a receive brought: bytes, the peer's close (orderly or by reset),
  // or nothing within the limit (also after cancel() or a socket error).
  struct Closed {};
  struct Nothing {};
  using Received = std::variant<std::vector<uint8_t>, Closed, Nothing>;

  TcpSocket();
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Connects within `limit`; answers an error text on failure.
  std::optional<std::string> connect(const sockaddr_in& address, Clock::Duration limit);
  // Sends every byte; answers an error text when the peer closed, took no
  // byte for `idleLimit`, `deadline` passed or the socket was cancelled. A
  // slow peer that keeps taking bytes is waited for however long it takes.
  std::optional<std::string> sendAll(std::span<const uint8_t> bytes, Clock::Duration idleLimit,
                                     std::optional<Clock::TimePoint> deadline = std::nullopt);
  // After the last byte: closes the sending side and waits until the peer
  // has taken every byte and closes too. Answers an error text when it
  // resets the connection, closes before taking every byte or takes no byte
  // for `idleLimit`; none when it closes after the last byte or keeps the
  // connection open for `closeLimit` after taking it. What it sends
  // meanwhile is read and dropped.
  std::optional<std::string> finishSending(Clock::Duration idleLimit, Clock::Duration closeLimit);
  // Waits until the peer has acknowledged every byte sent so far; answers an
  // error text when it takes no byte for `idleLimit`, the connection breaks
  // or the socket was cancelled. An answer to the last bytes is only due
  // once the peer has them.
  std::optional<std::string> awaitTaken(Clock::Duration idleLimit);
  // Waits up to `limit` for bytes and answers what one read delivered.
  Received receive(Clock::Duration limit, size_t maxBytes = 65536);
  // Once the peer has acknowledged every byte: waits for its answer for as
  // long as its end of the connection stands, however long it is silent.
  // Closed when it ended the connection or is gone (it reset it or left the
  // probes carryJob() arms unanswered); Nothing after cancel() or interrupt().
  Received awaitAnswer(size_t maxBytes = 65536);

  // For a print job's connection, before it connects: until endInOrder(),
  // every close resets the connection, the kernel's close of a program that
  // died included, so that the printer drops a cut job instead of printing
  // it as whole; and probes tell a printer that is gone within about
  // `idleLimit` while nothing else moves.
  void carryJob(Clock::Duration idleLimit);
  // The job's own orderly end: the connection closes the normal way.
  void endInOrder();

  // Main thread only: connects without blocking the run loop. `done` runs
  // once on the main thread with the error text or none ("cancelled" after
  // cancel()), unless the socket is destroyed first.
  void connectAsync(const sockaddr_in& address, Clock::Duration limit,
                    std::function<void(std::optional<std::string>)> done);

  // Safe from any thread: ends the current wait and makes every later
  // operation fail. The descriptor stays open until the object goes.
  void cancel();
  // Safe from any thread: cancels, and resets the connection at once, so
  // that the bytes still queued for the peer never reach it (for a job that
  // was stopped or failed; a plain close would deliver them first).
  void abort();
  // Safe from any thread: ends the current wait only.
  void interrupt();
  bool cancelled() const { return cancelled_.load(); }
  bool connected() const { return connected_.load(); }

 private:
  enum class Wait { Ready, TimedOut, Cancelled, Interrupted, Recheck };
  // Waits for `events` until `deadline`; with a `recheck` span, gives up
  // after that much real time so the caller can look at the queue again.
  Wait waitFor(short events, Clock::TimePoint deadline,
               std::chrono::milliseconds recheck = std::chrono::milliseconds::zero());
  // Whether a wait was ended by cancel() or interrupt().
  static bool ended(Wait wait) { return wait == Wait::Cancelled || wait == Wait::Interrupted; }
  // Bytes sent that the peer has not acknowledged yet, the end of a
  // shut-down side included.
  size_t unacknowledged() const;
  // Whether the peer acknowledged bytes since `queued` was taken; updates it.
  bool peerTookBytes(size_t& queued) const;
  // Waits until `deadline` for bytes; `watching` a peer that has every
  // byte, its absence or any error on the socket ends the wait as Closed.
  Received receiveUntil(Clock::TimePoint deadline, size_t maxBytes, bool watching);
  std::optional<std::string> startConnect(const sockaddr_in& address);
  std::optional<std::string> finishConnect();
  void finishAsync(std::optional<std::string> error);

  int fd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> connected_{false};

  // State of a connectAsync in flight.
  std::unique_ptr<RunLoop::FdWatch> watch_;
  std::unique_ptr<RunLoop::FdWatch> cancelWatch_;
  quorlane::Timer limitTimer_;
  std::function<void(std::optional<std::string>)> asyncDone_;
};

}  // namespace quorlane::net

/*
 * Tests TcpSocket over loopback against LoopbackServer peers: connect and connectAsync, sendAll,
 * receive, finishSending, and the cancel and interrupt calls that end a blocked wait from another
 * thread. Blocking calls run through std::async so the test thread can act as the peer, move a
 * ScopedVirtualClock or stop the wait. Timeouts follow the virtual clock where one is installed,
 * which lets tests step time instead of waiting it out. Receive results are a variant of bytes,
 * Closed or Nothing, and the other calls return an optional error string.
 */
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "integration/support/LoopbackServer.h"
#include "integration/support/WallClockWait.h"

namespace quorlane::net {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;

// resolveIPv4 is dereferenced without a check, since a numeric loopback address is expected to
// resolve.
sockaddr_in loopback(uint16_t port) { return *resolveIPv4("127.0.0.1", port); }

// A socket connected to a test peer, with a receive already waiting on
// another thread for up to a minute.
struct WaitingReceive {
  // Members are destroyed in reverse order, so the future goes first. The destructor of a
  // std::async future blocks until its task ends, so each test must stop the 60 s receive before
  // the fixture goes away.
  LoopbackServer server;
  TcpSocket socket;
  test::Peer peer;
  std::future<TcpSocket::Received> result;
  WaitingReceive() {
    EXPECT_EQ(socket.connect(loopback(server.port()), 10s), std::nullopt);
    peer = server.accept();
    result = std::async(std::launch::async, [this] { return socket.receive(60s); });
    // Confirms the receive is really blocked before the test acts on it.
    EXPECT_EQ(result.wait_for(20ms), std::future_status::timeout);
  }
};

TEST(TcpSocketTest, CarriesBytesBothWaysAndSeesThePeerClose) {
  LoopbackServer server;
  TcpSocket socket;
  ASSERT_EQ(socket.connect(loopback(server.port()), 10s), std::nullopt);
  auto peer = server.accept();
  ASSERT_TRUE(peer.valid());

  std::vector<uint8_t> payload(200000);
  // i times 7 wraps at 256, so the payload is a repeating byte pattern rather than a constant,
  // which catches reordered or shifted data.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  // More than the socket buffers hold, so the send has to wait for the peer.
  auto received = std::async(std::launch::async, [&] { return peer.receiveExactly(payload.size()); });
  EXPECT_EQ(socket.sendAll(payload, 5s), std::nullopt);
  EXPECT_EQ(received.get(), payload);

  peer.send(std::vector<uint8_t>{0});
  auto reply = socket.receive(5s);
  ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(reply));
  EXPECT_EQ(std::get<std::vector<uint8_t>>(reply), std::vector<uint8_t>{0});

  peer.close();
  // After the peer closes, receive reports Closed rather than a timeout or an error.
  EXPECT_TRUE(std::holds_alternative<TcpSocket::Closed>(socket.receive(5s)));
}

// After the last byte the sending side closes and the peer's end tells how
// the bytes fared: a close after taking them all, or a peer that keeps the
// connection open for the close limit, delivered them; a reset did not.
TEST(TcpSocketTest, FinishSendingHearsHowThePeerEnded) {
  enum class End { ReadsAllAndCloses, KeepsItOpen, DropsIt };
  for (auto end : {End::ReadsAllAndCloses, End::KeepsItOpen, End::DropsIt}) {
    SCOPED_TRACE(static_cast<int>(end));
    ScopedVirtualClock clock;
    LoopbackServer server;
    TcpSocket socket;
    ASSERT_EQ(socket.connect(loopback(server.port()), 10s), std::nullopt);
    auto peer = server.accept();
    // Less than the loopback buffers take: every write succeeds at once.
    const std::vector<uint8_t> payload(50000, 7);
    ASSERT_EQ(socket.sendAll(payload, 5s), std::nullopt);
    // finishSending runs on its own thread so the peer can read, close or reset meanwhile. The
    // first 5s is the wait limit for the peer's close.
    auto ended = std::async(std::launch::async, [&] { return socket.finishSending(5s, 5s); });
    switch (end) {
      case End::ReadsAllAndCloses:
        EXPECT_EQ(peer.receiveAll().size(), payload.size());
        peer.close();
        EXPECT_EQ(ended.get(), std::nullopt);
        break;
      case End::KeepsItOpen:
        EXPECT_EQ(peer.receiveExactly(payload.size()).size(), payload.size());
        EXPECT_EQ(ended.wait_for(50ms), std::future_status::timeout);
        // Each step moves the virtual clock on by 1 s and gives the call 20 ms of wall time to
        // finish. The 5 s limit runs out after about five steps, and 20 steps bound the loop.
        for (int second = 0; second < 20 && ended.wait_for(20ms) != std::future_status::ready; ++second) {
          clock.clock().setNow(clock.clock().now() + 1s);
        }
        ASSERT_EQ(ended.wait_for(2s), std::future_status::ready);
        EXPECT_EQ(ended.get(), std::nullopt);
        break;
      case End::DropsIt:
        EXPECT_EQ(peer.receiveExactly(1000).size(), 1000u);
        peer.close();  // with bytes unread: a reset
        // The peer read only 1000 of the 50000 bytes before closing, so finishSending must return
        // an error.
        ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
        EXPECT_NE(ended.get(), std::nullopt);
        break;
    }
  }
}

TEST(TcpSocketTest, RefusedConnectAndUnresolvableHostAreErrors) {
  TcpSocket socket;
  auto error = socket.connect(loopback(LoopbackServer::closedPort()), 10s);
  ASSERT_TRUE(error.has_value());
  // The error text says the connection was refused, and the socket stays unconnected.
  EXPECT_NE(error->find("refused"), std::string::npos) << *error;
  EXPECT_FALSE(socket.connected());
  // Sending on a socket that never connected returns an error instead of blocking.
  EXPECT_TRUE(socket.sendAll(std::vector<uint8_t>{1}, 1s).has_value());
  EXPECT_EQ(resolveIPv4("no-such-host.invalid", 80), std::nullopt);
  EXPECT_EQ(describe(loopback(9100)), "127.0.0.1:9100");
}

TEST(TcpSocketTest, ASilentPeerTimesOutOnTheClockNotTheWall) {
  ScopedVirtualClock clock;
  LoopbackServer server;
  TcpSocket socket;
  ASSERT_EQ(socket.connect(loopback(server.port()), 10s), std::nullopt);
  auto peer = server.accept();
  auto wallStart = std::chrono::steady_clock::now();
  const auto start = clock.clock().now();
  auto result = std::async(std::launch::async, [&] { return socket.receive(5s); });
  // Lets the wait begin before the clock moves.
  EXPECT_EQ(result.wait_for(20ms), std::future_status::timeout);
  // At 4 s of clock time the 5 s limit has not passed, so the receive must still be waiting.
  clock.clock().setNow(start + 4s);
  EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);
  const bool ended = test::stepClockUntilReady(clock.clock(), result, start);
  if (!ended) socket.cancel();  // or the test would wait for it for ever
  EXPECT_TRUE(ended) << "still waiting 15 s of clock time on";
  // A timeout with no data reports Nothing, not Closed.
  EXPECT_TRUE(std::holds_alternative<TcpSocket::Nothing>(result.get()));
  // Less than 2 s of wall time passed, which shows the 5 s limit was counted on the virtual clock.
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, 2s);
}

TEST(TcpSocketTest, CancelEndsAWaitOnAnotherThreadAndEveryLaterCall) {
  WaitingReceive w;
  w.socket.cancel();
  ASSERT_EQ(w.result.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(std::holds_alternative<TcpSocket::Nothing>(w.result.get()));
  // After cancel, later calls fail at once with "cancelled".
  EXPECT_EQ(w.socket.sendAll(std::vector<uint8_t>{1}, 5s), "cancelled");
}

TEST(TcpSocketTest, InterruptEndsOnlyTheCurrentWait) {
  WaitingReceive w;
  w.socket.interrupt();
  ASSERT_EQ(w.result.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(std::holds_alternative<TcpSocket::Nothing>(w.result.get()));
  w.peer.send("x");
  // After interrupt, the socket still works: the next receive gets the peer's byte.
  EXPECT_TRUE(std::holds_alternative<std::vector<uint8_t>>(w.socket.receive(5s)));
}

TEST(TcpSocketTest, ConnectAsyncReportsEveryOutcomeOnTheMainThread) {
  LoopbackServer server;
  struct Case {
    uint16_t port;
    bool cancel;
    std::optional<std::string> expected;  // "" means any error
  } cases[] = {
      {server.port(), false, std::nullopt},
      {LoopbackServer::closedPort(), false, ""},
      {server.port(), true, "cancelled"},
  };
  for (auto& c : cases) {
    TcpSocket socket;
    bool done = false;
    bool onMain = false;
    std::optional<std::string> error;
    socket.connectAsync(loopback(c.port), 10s, [&](std::optional<std::string> e) {
      done = true;
      onMain = isMainThread();
      error = e;
    });
    // cancel comes straight after connectAsync, so even a connect to the listening port ends with
    // "cancelled".
    if (c.cancel) socket.cancel();
    // The callback is delivered through the main run loop, so the loop is run until it fires, for
    // at most 5 s.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5s)) << c.port;
    EXPECT_TRUE(onMain);
    if (!c.expected) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_TRUE(socket.connected());
    } else if (c.expected->empty()) {
      EXPECT_TRUE(error.has_value());
    } else {
      EXPECT_EQ(error, c.expected);
    }
  }
}

}  // namespace
}  // namespace quorlane::net

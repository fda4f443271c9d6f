/*
 * Exercises SocketConnection against a LoopbackServer peer: buffered writes coalesced up to a
 * limit, flush, reads and their three outcomes, a read time-out on the virtual clock, closing from
 * another thread, connecting from the main run loop, and the isLive marker. A failure, whether
 * from connecting, a bad address or a reset, is kept by the connection so later flushes fail,
 * until connectToAddress is called again and clears it.
 */
#include "connectivity/network/SocketConnection.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "integration/support/LoopbackServer.h"
#include "integration/support/WallClockWait.h"
#include "platform/foundation/RunLoop.h"
#include "support/CapturingLogSink.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::Peer;

std::vector<uint8_t> bytes(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

// The connection is started before accept is called, so the accepted peer is the server end of
// this very connection.
struct Connected {
  LoopbackServer server;
  std::shared_ptr<SocketConnection> connection = std::make_shared<SocketConnection>();
  Peer peer;
  Connected() {
    connection->connectToAddress(server.address());
    peer = server.accept();
  }
};

TEST(SocketConnectionTest, CoalescesSmallWritesAndSendsLargeChunksWhole) {
  Connected c;
  ASSERT_TRUE(c.peer.valid());
  // 600 + 600 would pass 1024: the first 600 go out before the second queue.
  c.connection->writeBuffered(bytes(600, 1));
  c.connection->writeBuffered(bytes(600, 2));
  EXPECT_EQ(c.peer.receiveExactly(600), bytes(600, 1));
  // The second 600 bytes stay queued: nothing more arrives within 50 ms until flush.
  EXPECT_TRUE(c.peer.receive(50ms).empty());
  EXPECT_TRUE(c.connection->flush());
  EXPECT_EQ(c.peer.receiveExactly(600), bytes(600, 2));

  // A chunk larger than the buffer waits whole for the next write or flush.
  c.connection->writeBuffered(bytes(3000, 3));
  // 3000 bytes are over the buffer size, yet they are not sent on their own.
  EXPECT_TRUE(c.peer.receive(50ms).empty());
  c.connection->writeBuffered(bytes(10, 4));
  // The next write pushes the 3000 bytes out first and queues its own 10.
  EXPECT_EQ(c.peer.receiveExactly(3000), bytes(3000, 3));
  EXPECT_TRUE(c.connection->flush());
  EXPECT_EQ(c.peer.receiveExactly(10), bytes(10, 4));

  EXPECT_FALSE(c.connection->flush()) << "an empty queue is no success";
  EXPECT_EQ(c.connection->failure(), std::nullopt);
}

TEST(SocketConnectionTest, FailuresStickUntilTheNextConnect) {
  auto log = test::CapturingLogSink::install();
  struct Case {
    std::string address;
    std::string logged;
  } cases[] = {
      {"127.0.0.1:" + std::to_string(LoopbackServer::closedPort()), "connection error:"},
      {"127.0.0.1", "unexpected address format"},
      {"127.0.0.1:80:1", "unexpected address format"},
      {"printer:port", "unexpected address format"},
  };
  // A closed port gives a connection error; an address with no port, two colons or a non-numeric
  // part gives a format error, each logged with its own text.
  for (auto& c : cases) {
    SocketConnection connection;
    connection.connectToAddress(c.address);
    EXPECT_TRUE(connection.failure().has_value()) << c.address;
    connection.writeBuffered(bytes(10, 1));
    // After a failure, queued bytes are not sent and flush reports false.
    EXPECT_FALSE(connection.flush()) << c.address;
    EXPECT_TRUE(log->contains(c.logged)) << c.address;
  }

  Connected c;
  c.peer.close();
  // The first send after the close may still be taken by the kernel; the
  // reset that follows is remembered.
  for (int i = 0; i < 50 && !c.connection->failure(); ++i) {
    // Up to 50 writes, 1 ms apart, give the reset time to come back and be recorded.
    c.connection->writeBuffered(bytes(2000, 1));
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(c.connection->failure().has_value());
  c.connection->writeBuffered(bytes(10, 1));
  EXPECT_FALSE(c.connection->flush());

  LoopbackServer fresh;
  // Connecting again clears the remembered failure.
  c.connection->connectToAddress(fresh.address());
  EXPECT_EQ(c.connection->failure(), std::nullopt);
}

TEST(SocketConnectionTest, ReadAnswersBytesCloseOrNothing) {
  Connected c;
  c.peer.send(std::vector<uint8_t>{0});
  EXPECT_EQ(c.connection->read(), std::vector<uint8_t>{0});
  c.peer.send(std::vector<uint8_t>{0, 0});
  EXPECT_EQ(c.connection->read(), (std::vector<uint8_t>{0, 0}));
  c.peer.close();
  // An empty vector means the peer closed, and the close is also recorded as a failure; nullopt
  // means there was nothing to read.
  EXPECT_EQ(c.connection->read(), std::vector<uint8_t>{});
  EXPECT_TRUE(c.connection->failure().has_value());

  // A connection that never connected, or a closed one, has nothing to
  // read, never the answer of an earlier read.
  SocketConnection never;
  EXPECT_EQ(never.read(), std::nullopt);
  c.connection->close();
  EXPECT_EQ(c.connection->read(), std::nullopt);
}

TEST(SocketConnectionTest, SilenceEndsAReadAfterFiveSecondsOfClockTime) {
  ScopedVirtualClock clock;
  Connected c;
  const auto start = clock.clock().now();
  auto read = std::async(std::launch::async, [&] { return c.connection->read(); });
  // Lets the wait begin before the clock moves.
  EXPECT_EQ(read.wait_for(20ms), std::future_status::timeout);
  // 4.9 s of clock time is not enough, and the read keeps waiting.
  clock.clock().setNow(start + 4900ms);
  EXPECT_EQ(read.wait_for(50ms), std::future_status::timeout);
  // stepClockUntilReady moves the clock on from start until the read ends or, as the message below
  // says, 15 s have passed.
  const bool ended = test::stepClockUntilReady(clock.clock(), read, start);
  if (!ended) c.connection->close();  // or the test would wait for it for ever
  EXPECT_TRUE(ended) << "still reading 15 s of clock time on";
  // A timed-out read gives nullopt, not an empty vector, so it is told apart from a close.
  EXPECT_EQ(read.get(), std::nullopt);
}

TEST(SocketConnectionTest, CloseOnAnotherThreadEndsAReadAtOnce) {
  Connected c;
  auto read = std::async(std::launch::async, [&] { return c.connection->read(); });
  EXPECT_EQ(read.wait_for(20ms), std::future_status::timeout);
  // A close on this thread ends the read on the other thread well within 2 s.
  c.connection->close();
  ASSERT_EQ(read.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(read.get(), std::nullopt);
  c.connection->close();  // again: nothing happens
}

TEST(SocketConnectionTest, ConnectFromTheMainThreadKeepsTheLoopTurning) {
  LoopbackServer server;
  auto connection = std::make_shared<SocketConnection>();
  bool connected = false;
  bool tick = false;
  // Queued on the main loop before the connect begins; it only runs if the loop keeps turning
  // while the connect is pending.
  dispatch::main([&] { tick = true; });
  connection->connectToAddress(server.address(), [&] { connected = true; });
  // The completion runs on the main loop, so runUntil turns the loop for up to 5 s until it has
  // been called.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return connected; }, 5s));
  EXPECT_TRUE(tick);
  EXPECT_EQ(connection->failure(), std::nullopt);
  auto peer = server.accept();
  connection->writeBuffered(bytes(5, 9));
  EXPECT_TRUE(connection->flush());
  EXPECT_EQ(peer.receiveExactly(5), bytes(5, 9));
}

TEST(SocketConnectionTest, TheNewestConnectionIsTheLiveOne) {
  auto first = std::make_unique<SocketConnection>();
  // A new connection is live at once, and constructing another one takes that from it.
  EXPECT_TRUE(first->isLive());
  auto second = std::make_unique<SocketConnection>();
  EXPECT_FALSE(first->isLive());
  EXPECT_TRUE(second->isLive());
  second.reset();
  // Destroying the newest connection does not hand liveness back to the older one.
  EXPECT_FALSE(first->isLive());
}

}  // namespace
}  // namespace quorlane

/*
 * Exercises the UDP socket wrapper over loopback. A Pair binds one receiving socket to a loopback
 * port that the system chooses, leaves the sending socket unbound, and gives each socket a
 * Recorder delegate that turns every callback into a text line, so each test compares whole event
 * lists. Receives are queued with a timeout and a tag before datagrams are sent, and the main
 * RunLoop is then spun until the expected number of events has arrived. Tests that use a
 * ScopedVirtualClock advance time by hand so a timeout fires at an exact moment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/UdpSocket.h"

namespace quorlane::net {
namespace {

using namespace std::chrono_literals;

// Lines read "sent T", "not sent T", "got TEXT T from HOST", "timeout T" and "closed", so one
// vector comparison checks both the order of events and their tags.
struct Recorder : UdpSocketDelegate {
  std::vector<std::string> events;
  // Datagram texts the receive refuses.
  std::vector<std::string> refuse;
  void udpSocket_didSendDataWithTag(UdpSocket&, long tag) override { events.push_back("sent " + std::to_string(tag)); }
  void udpSocket_didNotSendDataWithTag(UdpSocket&, long tag, const std::string&) override {
    events.push_back("not sent " + std::to_string(tag));
  }
  bool udpSocket_didReceiveData(UdpSocket&, const std::vector<uint8_t>& data, long tag, const std::string& host,
                                uint16_t) override {
    std::string text(data.begin(), data.end());
    events.push_back("got " + text + " " + std::to_string(tag) + " from " + host);
    // Returning false for a text listed in refuse keeps the current receive waiting, and the first
    // test shows the next datagram then arrives under that same tag.
    return std::find(refuse.begin(), refuse.end(), text) == refuse.end();
  }
  void udpSocket_didNotReceiveDataWithTag(UdpSocket&, long tag, const std::string&) override {
    events.push_back("timeout " + std::to_string(tag));
  }
  void udpSocketDidClose(UdpSocket&) override { events.push_back("closed"); }
};

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Returns false if the condition is still unmet after 5 seconds, which is why callers wrap it in
// ASSERT_TRUE.
bool spinUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 5s); }

struct Pair {
  std::shared_ptr<Recorder> receiver = std::make_shared<Recorder>();
  std::shared_ptr<Recorder> sender = std::make_shared<Recorder>();
  UdpSocket in{receiver};
  UdpSocket out{sender};
  // Port 0 lets the system pick a free port, and the tests read it back with localPort() before
  // sending.
  Pair() { EXPECT_TRUE(in.bindToPort(0, "127.0.0.1")); }
};

TEST(UdpSocket, DeliversDatagramsToReceivesInOrder) {
  Pair p;
  p.receiver->refuse = {"x"};
  p.in.receiveWithTimeout(5s, 1);
  p.in.receiveWithTimeout(5s, 2);
  for (auto text : {"x", "y", "z"}) p.out.sendData(bytes(text), "127.0.0.1", p.in.localPort(), 1s, 9);
  ASSERT_TRUE(spinUntil([&] { return p.receiver->events.size() == 3; }));
  // x is refused, so receive 1 also takes y, and only z reaches receive 2.
  EXPECT_EQ(p.receiver->events,
            (std::vector<std::string>{"got x 1 from 127.0.0.1", "got y 1 from 127.0.0.1", "got z 2 from 127.0.0.1"}));
  EXPECT_EQ(p.sender->events, (std::vector<std::string>{"sent 9", "sent 9", "sent 9"}));
}

TEST(UdpSocket, ReportsTimeoutsAndFailedSends) {
  ScopedVirtualClock clock;
  Pair p;
  p.receiver->refuse = {"late"};
  const auto start = Clock::current().now();
  p.in.receiveWithTimeout(1s, 4);
  p.out.sendData(bytes("late"), "127.0.0.1", p.in.localPort(), 1s, 3);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return p.receiver->events.size() == 1; }));
  // The wait for the datagram moved the clock on as much as it took.
  const auto waited = Clock::current().now() - start;
  ASSERT_LT(waited, 999ms);
  // Brings the total wait to 999 ms, for example an advance of 996 ms if the datagram took 3 ms,
  // which is one millisecond short of the 1 s timeout; the following 1 ms advance crosses it.
  RunLoop::main().advanceClock(999ms - waited);
  EXPECT_EQ(p.receiver->events.size(), 1u);
  RunLoop::main().advanceClock(1ms);
  EXPECT_EQ(p.receiver->events, (std::vector<std::string>{"got late 4 from 127.0.0.1", "timeout 4"}));

  p.out.sendData(bytes("a"), "", 161, 1s, 5);
  // The count of 2 includes the earlier "sent 3"; the send to an empty host ends in a failure
  // callback instead.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return p.sender->events.size() == 2; }));
  EXPECT_EQ(p.sender->events.back(), "not sent 5");
}

TEST(UdpSocket, CloseDropsQueuedWorkAndReportsOnce) {
  ScopedVirtualClock clock;
  Pair p;
  p.in.receiveWithTimeout(1s, 1);
  p.in.close();
  p.in.close();
  // Two seconds is past the receive's 1 s timeout, so the absence of a "timeout 1" line shows the
  // close discarded the pending receive, and the second close added no second "closed".
  RunLoop::main().advanceClock(2s);
  EXPECT_EQ(p.receiver->events, (std::vector<std::string>{"closed"}));
  EXPECT_TRUE(p.in.isClosed());
}

TEST(UdpSocket, BroadcastReachesWildcardListener) {
  // Only inside the private namespace: a broadcast must never reach a real network.
  const char* inNamespace = std::getenv("QUORLANE_IN_NETNS");
  if (!inNamespace || std::string(inNamespace) != "1") GTEST_SKIP() << "needs scripts/netns-run.sh";
  Pair p;
  // Shares the receiver's Recorder, so its events land in the same list that the test waits on.
  UdpSocket wildcard(p.receiver);
  ASSERT_TRUE(wildcard.bindToPort(0));
  std::string error;
  ASSERT_TRUE(p.out.enableBroadcast(true, &error)) << error;
  wildcard.receiveWithTimeout(5s, 8);
  p.out.sendData(bytes("hello"), "255.255.255.255", wildcard.localPort(), 1s, 1);
  ASSERT_TRUE(spinUntil([&] { return !p.receiver->events.empty(); }));
  EXPECT_EQ(p.receiver->events[0], "got hello 8 from 127.0.0.1");
}

}  // namespace
}  // namespace quorlane::net

// Every network sender against a printer that accepts and then never says a
// word, and against one that reads and answers a byte at a time: the job ends
// with an error within the sender's time-out, measured on a virtual clock
// while the peer keeps dripping in real time, and the connection is let go.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "connectivity/senders/IppJobSender.h"
#include "connectivity/senders/LpdJobSender.h"
#include "connectivity/senders/WSDJobSender.h"
#include "connectivity/senders/WiFiJobSender.h"
#include "integration/support/SenderHarness.h"
#include "integration/support/WallClockWait.h"
#include "support/MisbehavingPeer.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Mode = test::MisbehavingPeer::Mode;

TEST(MisbehavingPrinterTest, EverySenderEndsWithAnErrorWithinItsTimeOut) {
  struct Case {
    const char* client;
    std::string protocol;
    std::function<std::string(const test::MisbehavingPeer&)> address;
    std::optional<std::string> resource;
    std::function<std::shared_ptr<JobSender>()> sender;
    std::string opening;  // what the dripping printer answers first
    char filler;          // and then for ever
    std::chrono::seconds limit;
  } cases[] = {
      // A raw printer never answers; the one that stops reading ends the job
      // 60 s after it took its last byte, once the socket buffers between
      // them have filled.
      {"raw", "_pdl-datastream._tcp.", [](auto& p) { return p.address(); }, std::nullopt,
       [] { return std::make_shared<WiFiJobSender>(); }, "", 'a', 75s},
      // LPD: a 5 s wait for each acknowledgement, then the same send limit.
      {"LPD", "_printer._tcp.", [](auto& p) { return p.address(); }, "lp1",
       [] { return std::make_shared<LpdJobSender>(); }, "", '\0', 75s},
      // IPP: 10 s for the formats question, then the upload until 60 s pass
      // with nothing moving.
      {"IPP", "_ipp._tcp.", [](auto& p) { return p.address(); }, "ipp/print",
       [] { return IppJobSender::sharedInstance(); }, test::MisbehavingPeer::kHttpOpening, 'a', 135s},
      // WS-Print: the job's request within 120 s (10 s when nothing moves),
      // the upload until 60 s pass with nothing moving.
      {"WS-Print", "WSD/WPRT", [](auto& p) { return p.url() + "/print"; }, std::nullopt,
       [] { return WSDJobSender::sharedInstance(); }, test::MisbehavingPeer::kHttpOpening, 'a', 125s},
  };
  for (auto& c : cases) {
    for (auto mode : {Mode::Silent, Mode::Drip}) {
      SCOPED_TRACE(std::string(c.client) + " " + test::MisbehavingPeer::name(mode));
      ScopedVirtualClock clock;
      test::MisbehavingPeer peer(mode, c.opening, 5ms, c.filler);
      test::SenderWorld world(c.address(peer), c.protocol, 1, c.resource);
      // Pages larger than every socket buffer, so a printer that stops
      // reading is felt by the sender.
      world.manager->width = 2000;
      world.manager->height = 2000;
      auto sender = c.sender();
      test::startJob(*sender, 1);
      // The page is made in real time, which the virtual clock would count
      // many times over on a busy machine: time starts with the first bytes.
      ASSERT_TRUE(test::waitFor([&] { return peer.heardFromClient(); }, 60s));
      // Nor does filling the socket buffers.
      ASSERT_TRUE(peer.awaitClientStalled(500ms, 60s));
      auto waited = 0s;
      while (world.manager->ends == 0 && waited <= c.limit + 5s) {
        test::passTimeWithPeer(1s);
        waited += 1s;
      }
      ASSERT_EQ(world.manager->ends, 1) << "still running after " << waited.count() << " s";
      EXPECT_LE(waited, c.limit);
      ASSERT_TRUE(world.manager->failure.has_value());
      EXPECT_FALSE(world.manager->failure->empty());
      if (mode == Mode::Drip) {
        EXPECT_GT(peer.bytesSent(), 0u);
        // (A silent printer never hears the close: the job's bytes still
        // queued before it hold the client's end back.)
        EXPECT_TRUE(test::waitFor([&] { return peer.allClosedByClient(); }, 10s)) << "the connection is let go";
      }
      EXPECT_LE(peer.connections(), 2) << "a failed job is not tried again and again";
    }
  }
}

}  // namespace
}  // namespace quorlane

/*
 * Tests the BJNP stack in layers: packet building and parsing in BJNPCommand, session opening and
 * buffered writes in BJNPSocketConnection, job runs through BJNPJobSender, and printer discovery
 * through BJNPDiscovery. A fake BJNP printer on loopback records what it receives, and its options
 * script refusals, silence, split replies and odd acknowledgements. Waits with long timeouts run
 * on a worker while a virtual clock moves on, so they finish in a fraction of real time.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "connectivity/discovery/BJNPDiscovery.h"
#include "connectivity/network/BJNPCommand.h"
#include "connectivity/network/BJNPSocketConnection.h"
#include "connectivity/senders/BJNPJobSender.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"
#include "support/FakeBjnpPrinter.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::FakeBjnpPrinter;
using Bytes = std::vector<uint8_t>;

TEST(BJNPCommandTest, PacketsAndTheirReading) {
  auto discover = BJNPCommand::newCommandOfType(0x01, 0x01, 5);
  // A command with no data is the 16-byte header alone, with the sequence number 5 at bytes 8 and
  // 9 and a zero length at bytes 12 to 15.
  EXPECT_EQ(discover->toPacket(), (Bytes{0x42, 0x4A, 0x4E, 0x50, 1, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}));

  auto open = BJNPSocketConnection::prepareConnectionCommand(0, 0);
  auto packet = open->toPacket();
  ASSERT_EQ(packet.size(), 408u);
  // Bytes 12 to 15 hold the payload length big-endian: 0x188 is 392, and 392 plus the 16-byte
  // header gives the 408 above.
  EXPECT_EQ(Bytes(packet.begin() + 12, packet.begin() + 16), (Bytes{0, 0, 1, 0x88}));
  // "iphone " in UTF-16BE, zero-filled to 64 bytes.
  EXPECT_EQ(Bytes(packet.begin() + 24, packet.begin() + 40), (Bytes{0, 'i', 0, 'p', 0, 'h', 0, 'o', 0, 'n', 0, 'e', 0, ' ', 0, 0}));

  auto reply = BJNPCommand::newCommandOfType(0x81, 0x10, 9);
  reply->set_session_id(0x1234);
  reply->setData(Bytes{0, 0, 0, 0x2A});
  // Round trip: the reply's own packet is parsed back and its session id and error code survive.
  auto read = BJNPCommand::newCommandFromData(reply->toPacket());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->session_id(), 0x1234);
  EXPECT_EQ(read->error_code(), 0);
  // The first four payload bytes read big-endian give 0x2A.
  EXPECT_EQ(read->leadingNumber(), 0x2Au);

  // Not packets: wrong magic, a cut header, a payload shorter than announced.
  auto good = reply->toPacket();
  auto wrongP = good, wrongB = good;
  wrongP[3] = 'Q';
  wrongB[0] = 'C';
  // Four broken inputs: two with a changed magic byte, one of only 15 header bytes, and one a byte
  // short of its announced payload.
  for (const auto& bytes : {wrongP, wrongB, Bytes(good.begin(), good.begin() + 15), Bytes(good.begin(), good.end() - 1)}) {
    EXPECT_FALSE(BJNPCommand::newCommandFromData(bytes));
  }
  EXPECT_FALSE(BJNPCommand::newCommandFromData(Bytes{}));
}

TEST(BJNPCommandTest, APayloadOverTheLimitIsNoPacketAndIsNotWaitedFor) {
  for (uint32_t payload : {BJNPCommand::kMaxPayload, BJNPCommand::kMaxPayload + 1}) {
    SCOPED_TRACE(payload);
    auto reply = BJNPCommand::newCommandOfType(0x81, 0x21, 3);
    auto header = reply->toPacket();
    // Writes the payload length big-endian into bytes 12 to 15 of the header.
    for (int i = 0; i < 4; ++i) header[12 + i] = uint8_t(payload >> (24 - 8 * i));
    const bool fits = payload <= BJNPCommand::kMaxPayload;
    // The header alone: a packet still to come, or no packet at all.
    EXPECT_EQ(BJNPCommand::packetLength(header), fits ? BJNPCommand::kHeaderSize + payload : 0u);
    Bytes whole = header;
    // Pads the packet with filler up to the length its header claims.
    whole.resize(BJNPCommand::kHeaderSize + payload, 0x55);
    EXPECT_EQ(BJNPCommand::newCommandFromData(whole) != nullptr, fits);
  }
}

TEST(BJNPCommandTest, SequenceNumbersSkipZeroWhenTheyWrap) {
  int16_t previous = BJNPCommand::getSeqNo();
  // 70000 draws pass 65536, so the counter wraps at least once during the loop.
  for (int i = 0; i < 70000; ++i) {
    const int16_t next = BJNPCommand::getSeqNo();
    ASSERT_NE(next, 0);
    // After 0xFFFF the next number is 1, never 0.
    if (uint16_t(previous) == 0xFFFF) {
      ASSERT_EQ(next, 1);
    }
    previous = next;
  }
}

// Runs `work` on a worker while a virtual clock moves on in steps of `step`.
template <typename Work>
auto onVirtualTime(Work work, Clock::Duration step) {
  ScopedVirtualClock clock;
  // The work runs on a worker so this thread can keep moving the clock while it waits.
  auto result = std::async(std::launch::async, std::move(work));
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    // Each 10 ms of real waiting moves virtual time on by one step, so waits in the work end far
    // sooner in real time.
    clock.clock().setNow(clock.clock().now() + step);
  }
  return result.get();
}

TEST(BJNPConnectionTest, RefusedOpenEchoesTheStampAndTheGrantedSessionCarriesTheData) {
  FakeBjnpPrinter printer({.refusals = 1, .refusalStamp = 0x2A, .session = 7});
  BJNPSocketConnection connection;
  connection.connectToAddress(printer.address());
  // One refusal, then the second open is granted session 7.
  ASSERT_EQ(connection.session_id(), 7);

  auto opens = printer.seen().openPayloads;
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(Bytes(opens[0].begin(), opens[0].begin() + 8), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
  // The first open carries zeros; the second carries 1 in its first four bytes and the refusal
  // stamp 0x2A in the next four.
  EXPECT_EQ(Bytes(opens[1].begin(), opens[1].begin() + 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 0x2A}));

  // One write of 10000 bytes: two whole blocks with progress, 1808 bytes kept.
  struct Progress : DriverWriteProgressDelegate {
    std::vector<std::pair<int64_t, int32_t>> calls;
    void bytesSended(int64_t sent, int32_t total) override { calls.emplace_back(sent, total); }
  };
  auto progress = std::make_shared<Progress>();
  Bytes page(10000);
  for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7);
  connection.writeBuffered(page, progress);
  // Progress is reported per whole block: 4096, then 8192 of 10000, leaving 10000 - 8192 = 1808
  // bytes in the buffer.
  EXPECT_EQ(progress->calls, (std::vector<std::pair<int64_t, int32_t>>{{4096, 10000}, {8192, 10000}}));
  EXPECT_EQ(printer.seen().dataPayloads.size(), 2u);
  EXPECT_TRUE(connection.flush());
  EXPECT_EQ(printer.seen().dataPayloads.back().size(), 1808u);
  // A page that ended on a block boundary: nothing left to send is no failure.
  EXPECT_TRUE(connection.flush());

  connection.close();
  auto seen = printer.seen();
  // Every byte of the page arrives in order across the three data payloads.
  EXPECT_EQ(seen.document, page);
  EXPECT_EQ(seen.closes, 1);
  // Every TCP packet the fake saw carried the granted session id.
  for (auto session : seen.tcpSessions) EXPECT_EQ(session, 7);
}

TEST(BJNPConnectionTest, AcknowledgementsAsPrintersSendThem) {
  struct Case {
    const char* name;
    FakeBjnpPrinter::Options options;
    bool flushed;
    size_t commands;
  } cases[] = {
      {"a part taken, the rest sent again", {.partialFirst = 1000}, true, 2},
      {"replies split over reads", {.splitReplies = true}, true, 1},
      {"more acknowledged than sent", {.overAcknowledge = true}, false, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBjnpPrinter printer(c.options);
    BJNPSocketConnection connection;
    connection.connectToAddress(printer.address());
    ASSERT_EQ(connection.session_id(), 7);
    Bytes block(4096, 0x55);
    // 4095 bytes is one short of a block, so nothing is sent until flush.
    connection.writeBuffered(Bytes(block.begin(), block.end() - 1));
    // The printer answers in real time: a reply's 1-s wait must stay far
    // longer in real time than the pause between its pieces, even on a busy
    // machine, while the retry's 1-s pause still passes in half a second.
    const bool flushed = onVirtualTime([&] { return connection.flush(); }, std::chrono::milliseconds(20));
    EXPECT_EQ(flushed, c.flushed);
    auto seen = printer.seen();
    ASSERT_EQ(seen.dataPayloads.size(), c.commands);
    if (c.commands == 2) {
      // The printer took 1000 bytes of the 4095, so the repeat carries the other 3095.
      EXPECT_EQ(seen.dataPayloads[1].size(), 4095u - 1000u);
    }
    if (c.flushed) {
      EXPECT_EQ(seen.document, Bytes(block.begin(), block.end() - 1));
    } else {
      EXPECT_FALSE(connection.flush()) << "a refused block is no success later either";
    }
  }
}

TEST(BJNPConnectionTest, SilentPrinterGetsOpensUntilTheBudgetEnds) {
  FakeBjnpPrinter printer({.silent = true});
  BJNPSocketConnection connection;
  // Two virtual seconds per 10 ms of real waiting let the whole open budget pass in under a second
  // of real time.
  onVirtualTime([&] { connection.connectToAddress(printer.address()); return 0; }, std::chrono::seconds(2));
  EXPECT_EQ(connection.session_id(), 0);
  EXPECT_TRUE(connection.failure());
  auto opens = printer.seen().openPayloads;
  EXPECT_GE(opens.size(), 45u);  // one a second for 180 s, less what the clock's steps skip
  // No stamp ever comes back from a silent printer, so every open carries zeros.
  for (const auto& payload : opens) EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 4), (Bytes{0, 0, 0, 0}));
}

class BJNPJobTest : public ::testing::Test {
 protected:
  static std::shared_ptr<BJNPJobSender> startJob(int64_t pages) {
    auto sender = std::make_shared<BJNPJobSender>();
    // Starts the job through the shared harness and returns the sender, which the test keeps alive
    // until it ends.
    test::startJob(*sender, pages);
    return sender;
  }
};

TEST_F(BJNPJobTest, PagesArriveThroughTheSessionAndAFailedOpenFailsTheJob) {
  {
    FakeBjnpPrinter printer;
    test::SenderWorld world(printer.address(), "BJNP", 2);
    auto sender = startJob(2);
    ASSERT_TRUE(world.manager->waitForEnd());
    EXPECT_EQ(world.manager->failure, std::nullopt);
    // The fake must have received exactly the two-page job the harness expects.
    EXPECT_EQ(printer.seen().document, test::expectedJob(*world.manager, 2, 2));
    EXPECT_EQ(printer.seen().closes, 1);
  }
  {
    FakeBjnpPrinter printer({.silent = true});
    test::SenderWorld world(printer.address(), "BJNP");
    ScopedVirtualClock clock;
    auto sender = startJob(1);
    // Runs queued work, sleeps briefly so the worker can act, then moves the clock 2 s, until the
    // job ends.
    while (world.manager->ends == 0) {
      RunLoop::main().runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      RunLoop::main().advanceClock(std::chrono::seconds(2));
    }
    EXPECT_EQ(world.manager->failure, "Connection error");
    EXPECT_TRUE(world.manager->requests.empty()) << "no page is rendered for a printer without a session";
  }
}

TEST_F(BJNPJobTest, CancelDuringTheSessionOpenEndsTheJobOnce) {
  FakeBjnpPrinter printer({.silent = true});
  test::SenderWorld world(printer.address(), "BJNP");
  auto sender = startJob(1);
  while (printer.seen().openPayloads.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  sender->stop();
  ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(5)));
  // Runs the loop a further 100 ms with a predicate that never ends it, so a second end would
  // still be counted.
  RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(world.manager->ends, 1);
  EXPECT_EQ(world.manager->failure, "Stopped");
}

// Takes every Canon record, as the Canon library does for its models.
class AcceptingCanon : public HXDriverLibrary {
 public:
  bool setDriverDetails(HXPrinter&) override { return true; }
};

struct Found : BJNPDiscoveryDelegate {
  // Each resolved record is kept with the host it came from.
  std::vector<std::pair<std::shared_ptr<HXPrinter>, std::string>> printers;
  void bjnpDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string& host) override {
    printers.emplace_back(printer, host);
  }
};

TEST(BJNPDiscoveryTest, AnsweringPrinterBecomesARecord) {
  FakeBjnpPrinter printer;
  // Sends the discovery broadcast to loopback and the fake's port instead of the network.
  test::ScopedEnv target("QUORLANE_BJNP_BROADCAST", "127.0.0.1");
  test::ScopedEnv port("QUORLANE_BJNP_PORT", std::to_string(printer.port()));
  auto canon = std::make_shared<AcceptingCanon>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  auto found = std::make_shared<Found>();
  auto discovery = std::make_shared<BJNPDiscovery>();
  discovery->setDelegate(found);
  discovery->start();
  discovery->start();  // already listening: no second broadcast
  RunLoop::main().runUntil([&] { return !found->printers.empty(); }, std::chrono::seconds(5));
  discovery->stop();
  ASSERT_EQ(found->printers.size(), 1u);
  const auto& record = *found->printers[0].first;
  EXPECT_EQ(record.title(), "Canon MG5300 series");
  EXPECT_EQ(record.address(), printer.address());
  EXPECT_EQ(record.protocol(), "BJNP");
  EXPECT_EQ(record.discovery(), HXPrinter::kDiscoveryBjnp);
  // The fake received one discovery and one identity query despite the second start().
  EXPECT_EQ(printer.seen().discoveries, 1);
  EXPECT_EQ(printer.seen().identityQueries, 1);
}

TEST(BJNPDiscoveryTest, IdentityTexts) {
  auto canon = std::make_shared<AcceptingCanon>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  struct Case {
    Bytes payload;
    std::optional<std::string> title;
  } cases[] = {
      {{0, 49, 'M', 'F', 'G', ':', 'C', 'a', 'n', 'o', 'n', ';', 'M', 'D', 'L', ':', 'M', 'G', '5', '3', '0', '0', ' ',
        's', 'e', 'r', 'i', 'e', 's', ';', 'C', 'M', 'D', ':', 'I', 'V', 'E', 'C', ';'},
       "Canon MG5300 series"},
      {{0, 20, 'M', 'F', 'G', ':', 'C', 'a', 'n', 'o', 'n', ';', 'C', 'M', 'D', ':', 'I', 'V', 'E', 'C', ';'},
       std::nullopt},
      // A length past the payload is cut to it; bytes that are not UTF-8 still read.
      {{0xFF, 0xFF, 'M', 'D', 'L', ':', 'X', 0xC3, ';'}, "X\xEF\xBF\xBD"},
      // A length that cannot count itself leaves the whole payload as text.
      {{0, 1, 'M', 'D', 'L', ':', 'X', ';'}, "X"},
      {{0, 0, 'M', 'F', 'G', ':', 'C', 'a', 'n', 'o', 'n', ';', 'M', 'D', 'L', ':', 'G', '6', '0', '0', '0', ';'},
       "Canon G6000"},
      // A name to show: line breaks, terminal escapes and direction overrides do not reach the screen.
      {{0, 0, 'M', 'D', 'L', ':', 'X', ';', 'D', 'E', 'S', ':', 'O', 'f', '\n', 'f', 0x1B, '[', '2', 'J', 0xE2, 0x80,
        0xAE, 'x', ';'},
       "Of f[2J<U+202E>x"},
  };
  for (const auto& c : cases) {
    // Each payload is wrapped as a reply to the identity request and parsed as if it came from
    // 192.168.0.7.
    auto reply = BJNPCommand::newCommandWithData(c.payload, 0x81, BJNPCommand::kUdpGetId, 1);
    // The first two payload bytes give the text length; the text is split into keys such as MFG,
    // MDL and DES.
    auto record = BJNPDiscovery::parsePrinterInfo(*reply, "192.168.0.7");
    if (!c.title) {
      // A payload without MDL yields no record.
      EXPECT_FALSE(record);
      continue;
    }
    ASSERT_TRUE(record);
    // The cases show the title built as MFG and MDL joined by a space when both are present, MDL
    // alone when MFG is absent, and DES taking its place when given.
    EXPECT_EQ(record->title(), c.title);
    // The host gets the port 8611 appended.
    EXPECT_EQ(record->address(), "192.168.0.7:8611");
  }
}

}  // namespace
}  // namespace quorlane

/*
 * Drives LpdJobSender against FakeLpd, a loopback peer that records each step of a job and answers
 * it from a script. A job goes through five steps in order: the receive-job command naming the
 * queue, the control-file subcommand, the control file with its closing zero, the data-file
 * subcommand with the page's byte count, and the data with its zero; each must be answered by a
 * single zero byte. The tests check the exact bytes of each step, which error text each wrong or
 * missing answer gives, which queue names are refused, and the fallback queue lp.
 */
#include "connectivity/senders/LpdJobSender.h"

#include <gtest/gtest.h>

#include <future>

#include "integration/support/LoopbackServer.h"
#include "integration/support/SenderHarness.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An LPD peer that answers each of the five steps as told and records what
// it received before each answer.
struct FakeLpd {
  LoopbackServer server;
  std::vector<Bytes> answers;
  std::future<std::vector<Bytes>> received;

  // The peer answers at most one step per scripted answer, so a shorter script ends the exchange
  // early, and the steps received so far are returned.
  explicit FakeLpd(std::vector<Bytes> replies) : answers(std::move(replies)) {
    received = std::async(std::launch::async, [this] {
      std::vector<Bytes> steps;
      auto peer = server.accept();
      // Reached when stopAccepting ends the wait because no sender connected; no steps are
      // returned then.
      if (!peer.valid()) return steps;
      // Control file: 51 bytes; data file: its announced length and the zero.
      for (auto& answer : answers) {
        auto step = peer.receive();
        if (step.empty()) break;
        // Four steps are already stored, so this one is the data file.
        if (steps.size() == 4) {
          // The data arrives in pieces; the final zero byte ends it.
          while (step.back() != 0 || step.size() < expectedData) {
            auto more = peer.receive();
            if (more.empty()) break;
            step.insert(step.end(), more.begin(), more.end());
          }
        }
        steps.push_back(step);
        // The fourth step is 0x03, the size in decimal, a space and the file name; stoul stops at
        // the space, so "\x03" "1234 dfA001IOS\n" gives 1235 expected bytes.
        if (steps.size() == 4) expectedData = std::stoul(std::string(step.begin() + 1, step.end())) + 1;
        peer.send(answer);
      }
      return steps;
    });
  }
  // The future from std::async waits for its task when destroyed, and members are destroyed after
  // this body runs, so ending the accept here keeps the destructor from waiting for a connection
  // that never comes.
  ~FakeLpd() { server.stopAccepting(); }
  // Written by the peer thread after the fourth step and read while it collects the fifth.
  size_t expectedData = 0;
};

const Bytes ack{0};

TEST(LpdJobSenderTest, OnePageIsOneAcknowledgedJobWithItsRealLength) {
  FakeLpd lpd({ack, ack, ack, ack, ack});
  test::SenderWorld world(lpd.server.address(), "_printer._tcp.", 1, "lp1");
  auto sender = std::make_shared<LpdJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, std::nullopt);

  auto steps = lpd.received.get();
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0], (Bytes{0x02, 'l', 'p', '1', 0x0A}));
  // The control file's six lines are 5, 5, 9, 11, 11 and 9 bytes, 50 in all; the next step carries
  // them plus the closing zero.
  EXPECT_EQ(steps[1], text("\x02" "50 cfA001IOS\n"));
  auto control = text("HIOS\nPIOS\nJFROMIOS\nldfA001IOS\nUdfA001IOS\nNFROMIOS\n");
  control.push_back(0);
  EXPECT_EQ(steps[2], control);
  auto page = test::expectedPage(*world.manager, 1);
  // The announced length is the page's own size; the zero that follows the data is not counted.
  EXPECT_EQ(steps[3], text("\x03" + std::to_string(page.size()) + " dfA001IOS\n"));
  page.push_back(0);
  EXPECT_EQ(steps[4], page);
}

TEST(LpdJobSenderTest, EveryStepMustBeAcknowledgedWithOneZeroByte) {
  struct Case {
    std::vector<Bytes> answers;
    std::string failure;
  } cases[] = {
      {{{0x01}}, "Check printer (error LPD 5.2)"},
      {{{0x00, 0x00}}, "Check printer (error LPD 5.2)"},
      {{ack, {0x01}}, "Check printer (error LPD 6.2)"},
      {{ack, ack, {}}, "Check printer (error LPD 6.2d)"},  // closes instead of answering
      {{ack, ack, ack, {0x02}}, "Check printer (error LPD 6.3)"},
      {{ack, ack, ack, ack, {0x01}}, "Check printer (error LPD 6.3)"},  // refuses the data
      {{ack, ack, ack, ack}, "Check printer (error LPD 6.3)"},  // never confirms the data
  };
  // Each case fails at the first answer that is not exactly one zero byte: two zero bytes count as
  // wrong, and a data step left unconfirmed gives the same text as a refused one.
  for (auto& c : cases) {
    FakeLpd lpd(c.answers);
    test::SenderWorld world(lpd.server.address(), "_printer._tcp.", 1, "lp1");
    auto sender = std::make_shared<LpdJobSender>();
    test::startJob(*sender, 2);
    ASSERT_TRUE(world.manager->waitForEnd());
    EXPECT_EQ(world.manager->failure, c.failure) << c.answers.size();
    // The job has two pages, so a failure in the first means the second is never requested.
    EXPECT_EQ(world.manager->requests.size(), 1u) << "no further page after a failure";
  }
}

TEST(LpdJobSenderTest, QueueNamesTheProtocolCannotCarryAreRefused) {
  EXPECT_EQ(LpdJobSender::receiveJobCommand("lp1"), (Bytes{0x02, 'l', 'p', '1', 0x0A}));
  // Names of 61 bytes still pass; empty names, 62-byte names and names holding a line feed or tab
  // give nothing.
  EXPECT_TRUE(LpdJobSender::receiveJobCommand(std::string(61, 'q')));
  for (std::string bad : {std::string(), std::string(62, 'q'), std::string("lp1\n\x02other"), std::string("a\tb")}) {
    EXPECT_FALSE(LpdJobSender::receiveJobCommand(bad)) << bad;
  }

  LoopbackServer server;
  // A queue with a line feed in it fails the job before any connection, with the same text as a
  // refused receive-job command.
  test::SenderWorld world(server.address(), "_printer._tcp.", 1, "lp1\nPattacker");
  auto sender = std::make_shared<LpdJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "Check printer (error LPD 5.2)");
  EXPECT_FALSE(server.accept(0ms).valid()) << "nothing is sent for such a queue";
}

TEST(LpdJobSenderTest, APrinterWithoutAQueuePrintsToLp) {
  // Printers added by address or found through SNMP name no queue; a DNS-SD
  // printer restored from an archive that did not keep its queue has only
  // the IPP resource path, which names none.
  for (std::optional<std::string> path :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("/ipp")}) {
    FakeLpd lpd({ack, ack, ack, ack, ack});
    test::SenderWorld world(lpd.server.address(), "_printer._tcp.", 1, path);
    // Clearing the LPD queue leaves only the resource path, which is null, empty or "/ipp" in
    // turn; none of these becomes the queue.
    world.printer->setLpdQueue(std::nullopt);
    auto sender = std::make_shared<LpdJobSender>();
    test::startJob(*sender, 1);
    ASSERT_TRUE(world.manager->waitForEnd());
    EXPECT_EQ(world.manager->failure, std::nullopt);
    auto steps = lpd.received.get();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], (Bytes{0x02, 'l', 'p', 0x0A}));
  }
}

}  // namespace
}  // namespace quorlane

#include "connectivity/senders/IppJobSender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "integration/support/LoopbackServer.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/Paths.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using Bytes = std::vector<uint8_t>;

TEST(IppJobSenderTest, OnlyAnAcceptedJobCountsAsSuccess) {
  const Bytes ok{0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x03};
  const Bytes refused{0x01, 0x01, 0x04, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x01, 0x41, 0x00, 0x0E, 's', 't', 'a', 't',
                      'u',  's',  '-',  'm',  'e',  's',  's',  'a',  'g',  'e',  0x00, 0x04, 'N', 'o', 'p', 'e', 0x03};
  struct Case {
    long http;
    Bytes body;
    std::optional<std::string> refusal;
  } cases[] = {
      {200, ok, std::nullopt},
      {200, refused, "The printer refused the job: Nope (IPP status 0x040B)"},
      {200, {0x01, 0x01, 0x05, 0x07, 0, 0, 0, 1, 0x03}, "The printer refused the job (IPP status 0x0507)"},
      {200, {0x01, 0x01}, "The printer's answer is no IPP response"},
      {404, ok, "The printer answered with HTTP status 404"},
      {100, {}, "The printer answered with HTTP status 100"},
  };
  for (auto& c : cases) EXPECT_EQ(IPPConnection::refusalOf(c.http, c.body), c.refusal) << c.http;
}

// A printer that takes the upload's connection and never answers.
struct SilentPrinter {
  LoopbackServer server;
  std::future<void> peer = std::async(std::launch::async, [this] {
    auto p = server.accept();
    while (!p.receive(2s).empty()) {
    }
  });
  ~SilentPrinter() { server.stopAccepting(); }
};

TEST(IppJobSenderTest, APrinterThatNeverAnswersFailsTheJobAfterItsTimeOut) {
  ScopedVirtualClock clock;
  SilentPrinter printer;
  test::SenderWorld world(printer.server.address(), "_ipp._tcp.", 1, "ipp/print");
  auto sender = IppJobSender::sharedInstance();
  sender->startPages(1);
  auto& statuses = world.manager->statusTexts;
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return statuses.size() >= 2; }, 10s));
  EXPECT_EQ(statuses.front(), "Processing pages");
  RunLoop::main().advanceClock(59s);
  EXPECT_EQ(world.manager->ends, 0);
  RunLoop::main().advanceClock(2s);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "The request timed out.");
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job")) << "the spool goes with the job";
}

TEST(IppJobSenderTest, StopDuringTheUploadEndsTheJobOnce) {
  SilentPrinter printer;
  test::SenderWorld world(printer.server.address(), "_ipp._tcp.", 1, "ipp/print");
  auto sender = IppJobSender::sharedInstance();
  sender->startPages(1);
  auto& statuses = world.manager->statusTexts;
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return statuses.size() >= 2; }, 10s));
  sender->stop();
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "Stopped");
  RunLoop::main().runUntil([] { return false; }, 100ms);
  EXPECT_EQ(world.manager->ends, 1);
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job"));
}

TEST(IppJobSenderTest, AFailedPageEndsTheJobWithoutAnUpload) {
  LoopbackServer server;
  test::SenderWorld world(server.address(), "_ipp._tcp.", 2, "ipp/print");
  world.library->fails = true;
  auto sender = IppJobSender::sharedInstance();
  sender->startPages(2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "Printer error");
  EXPECT_EQ(world.manager->requests.size(), 1u);
  EXPECT_FALSE(server.accept(50ms).valid());
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job"));
}

}  // namespace
}  // namespace quorlane

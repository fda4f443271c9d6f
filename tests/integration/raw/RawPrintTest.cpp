// Raw jobs against a real listener on a loopback port.

#include <gtest/gtest.h>

#include "connectivity/senders/WiFiJobSender.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SenderHarness.h"

namespace quorlane {
namespace {

// Started once for every test here.
test::PeerEnvironment* const rawListener = test::PeerEnvironment::add("raw-listener.sh");

// Every test uses the one listener that is started for the suite. SetUp skips when the listener's
// script is not installed, and fails when it is installed but no peer runs.
class RawPrintTest : public ::testing::Test {
 protected:
  test::PeerProcess* listener = nullptr;

  void SetUp() override {
    if (rawListener->notInstalled()) GTEST_SKIP() << rawListener->error();
    listener = rawListener->peer();
    ASSERT_TRUE(listener) << "no raw listener: " << rawListener->error();
  }
};

TEST_F(RawPrintTest, EveryPageOfEveryCopyArrivesByteExactInOneStream) {
  test::SenderWorld world(listener->address(), "_pdl-datastream._tcp.", 2);
  world.manager->width = 300;
  world.manager->height = 200;
  auto sender = std::make_shared<WiFiJobSender>();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, std::nullopt);
  auto expected = test::expectedJob(*world.manager, 2, 2);
  // The test waits for a file named "job." that reaches the expected size. Exactly one such file
  // means every page and copy came in a single stream, and the next line compares it byte for
  // byte.
  auto jobs = listener->waitForFiles("jobs", "job.", 1, expected.size());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0] == std::string(expected.begin(), expected.end()));
  // The listener is shared by the whole suite, so its received jobs are removed and cannot count
  // in the next test.
  for (auto& file : listener->files("jobs")) std::filesystem::remove(file);
}

TEST_F(RawPrintTest, CancelEndsTheJobWithStopped) {
  test::SenderWorld world(listener->address(), "_pdl-datastream._tcp.");
  world.manager->onRequest = [&](const test::TestPrintManager::Request&) {};
  auto sender = std::make_shared<WiFiJobSender>();
  // This is set after `sender` exists, because the lambda calls it. It stops the sender while
  // request 2 is handled, so only two of the job's requests are made and the job ends with
  // "Stopped".
  world.manager->onRequest = [&](const test::TestPrintManager::Request& r) {
    if (std::get<0>(r) == 2) sender->stop();
  };
  test::startJob(*sender, 3);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "Stopped");
  EXPECT_EQ(world.manager->requests.size(), 2u);
  for (auto& file : listener->files("jobs")) std::filesystem::remove(file);
}

}  // namespace
}  // namespace quorlane

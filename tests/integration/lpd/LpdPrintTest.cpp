// LPD jobs against a real LPD server on a loopback port.

#include <gtest/gtest.h>

#include "connectivity/senders/LpdJobSender.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SenderHarness.h"
#include "support/SourceTree.h"

namespace quorlane {
namespace {

// Started once for every test here.
test::PeerEnvironment* const lpdServer = test::PeerEnvironment::add("lpd.sh", {"lp1", test::binaryDir() + "/peers/lprng"});

class LpdPrintTest : public ::testing::Test {
 protected:
  test::PeerProcess* server = nullptr;

  void SetUp() override {
    if (lpdServer->notInstalled()) GTEST_SKIP() << lpdServer->error();
    server = lpdServer->peer();
    ASSERT_TRUE(server) << "no LPD server: " << lpdServer->error();
  }
  void TearDown() override {
    if (server) {
      for (auto& file : server->files("out")) std::filesystem::remove(file);
    }
  }
};

TEST_F(LpdPrintTest, EveryPageOfEveryCopyIsAJobTheServerKeepsByteExact) {
  test::SenderWorld world(server->address(), "_printer._tcp.", 2, "lp1");
  world.manager->width = 300;
  world.manager->height = 200;
  auto sender = std::make_shared<LpdJobSender>();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, std::nullopt);

  auto page = [&](int n) {
    auto bytes = test::expectedPage(*world.manager, n);
    return std::string(bytes.begin(), bytes.end());
  };
  auto jobs = server->waitForFiles("out", "job.", 4, 4 * page(1).size());
  ASSERT_EQ(jobs.size(), 4u);
  // One job per page, each the page's bytes exactly; the filter runs them in
  // turn, so their order is the order they were sent.
  EXPECT_TRUE(jobs[0] == page(1));
  EXPECT_TRUE(jobs[1] == page(2));
  EXPECT_TRUE(jobs[2] == page(1));
  EXPECT_TRUE(jobs[3] == page(2));
}

TEST_F(LpdPrintTest, AQueueTheServerDoesNotHaveFailsTheJob) {
  test::SenderWorld world(server->address(), "_printer._tcp.", 1, "nosuchqueue");
  auto sender = std::make_shared<LpdJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  ASSERT_TRUE(world.manager->failure.has_value());
  EXPECT_EQ(world.manager->failure->rfind("Check printer (error LPD", 0), 0u) << *world.manager->failure;
}

TEST_F(LpdPrintTest, TheAdvertisedQueueWinsOverTheResourcePath) {
  // A DNS-SD record keeps its written resource path and carries the queue the
  // printer advertised separately.
  test::SenderWorld world(server->address(), "_printer._tcp.", 1, "lp1");
  world.printer->setResourcePath("/ipp");
  auto sender = std::make_shared<LpdJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, std::nullopt);
  auto page = test::expectedPage(*world.manager, 1);
  EXPECT_EQ(server->waitForFiles("out", "job.", 1, page.size()).size(), 1u);
}

}  // namespace
}  // namespace quorlane

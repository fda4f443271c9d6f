#pragma once
// One page of a raw job to a loopback listener, for tests of what a driver
// adapter puts on the wire: the world's printer is selected, the listener
// plays the printer, and the bytes it received come back once the job ended.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "connectivity/senders/WiFiJobSender.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/SenderHarness.h"

namespace quorlane::test {

inline std::vector<uint8_t> printRawPage(SenderWorld& world, LoopbackServer& server) {
  std::vector<uint8_t> received;
  std::thread printer([&] { received = server.accept().receiveAll(); });
  auto sender = std::make_shared<WiFiJobSender>();
  test::startJob(*sender, 1);
  const bool ended = world.manager->waitForEnd();
  if (!ended) server.stopAccepting();
  printer.join();
  EXPECT_TRUE(ended) << "the job did not end";
  EXPECT_EQ(world.manager->failure, std::nullopt);
  return received;
}

}  // namespace quorlane::test

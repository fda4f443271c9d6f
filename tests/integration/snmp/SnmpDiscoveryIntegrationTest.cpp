#include <gtest/gtest.h>

#include "SnmpdPeer.h"
#include "connectivity/discovery/SnmpDiscovery.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// Registering the peer as a global environment lets gtest run its SetUp before the first test and
// its TearDown after the last.
const auto* const peer = ::testing::AddGlobalTestEnvironment(new test::SnmpdPeer);

struct Delegate : SnmpDiscoveryDelegate {
  std::vector<std::pair<std::string, SnmpRecord>> resolved;
  bool snmpDiscovery_NeedToResolvePrinter(const std::optional<std::string>&, const std::string&) override {
    return true;
  }
  void snmpDiscovery_ResolvedPrinter(const SnmpRecord& record, const std::string& host) override {
    resolved.emplace_back(host, record);
  }
};

TEST(SnmpdDiscovery, FindsTheAgentByBroadcast) {
  if (test::SnmpdPeer::notInstalled()) GTEST_SKIP() << test::SnmpdPeer::error();
  ASSERT_TRUE(test::SnmpdPeer::ensureRunning()) << test::SnmpdPeer::error();
  auto delegate = std::make_shared<Delegate>();
  auto discovery = std::make_shared<SnmpDiscovery>();
  discovery->setBroadcastAddress("255.255.255.255");
  discovery->setPort(161);
  discovery->setDelegate(delegate);
  discovery->start();
  // Fails when nothing has resolved within 10 s; the wait ends at the first record, so only the
  // front one is checked.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->resolved.empty(); }, 10s));
  discovery->stop();
  auto& [host, record] = delegate->resolved.front();
  EXPECT_EQ(host, "127.0.0.1");
  // The sysObjectID is expected without the leading dot that the peer's config gives it.
  EXPECT_EQ(record, (SnmpRecord{{"sysName", "lab-printer"},
                                {"sysLocation", "Room 4"},
                                {"sysObjectID", "1.3.6.1.4.1.99999"},
                                {"deviceDescr", "HP LaserJet 400 descr"},
                                {"printerName", "lab queue"},
                                {"deviceID", "MFG:HP;MDL:HP LaserJet 400;"}}));
}

}  // namespace
}  // namespace quorlane

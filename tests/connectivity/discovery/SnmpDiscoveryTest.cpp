#include <gtest/gtest.h>

#include <thread>

#include "FakeSnmpAgent.h"
#include "connectivity/discovery/SnmpDiscovery.h"
#include "connectivity/discovery/SnmpOctetString.h"
#include "connectivity/discovery/SnmpOid.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::FakeSnmpAgent;
using test::FakeSnmpHost;

const std::string kSysName = "1.3.6.1.2.1.1.5.0";
const std::string kSysObjectId = "1.3.6.1.2.1.1.2.0";
const std::string kDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";
const std::string kPrinterName = "1.3.6.1.4.1.2699.1.2.1.2.1.1.2.1";
const std::string kPrinterDeviceId = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";

SnmpFieldPtr str(const std::string& s) { return SnmpOctetString::objectWithString(s); }

struct Delegate : SnmpDiscoveryDelegate {
  std::set<std::string> rejected;
  std::vector<std::string> asked;
  std::vector<std::pair<std::string, SnmpRecord>> resolved;
  bool snmpDiscovery_NeedToResolvePrinter(const std::optional<std::string>& sysName, const std::string& host) override {
    asked.push_back(host + "=" + sysName.value_or("(none)"));
    return !rejected.count(host);
  }
  void snmpDiscovery_ResolvedPrinter(const SnmpRecord& record, const std::string& host) override {
    resolved.emplace_back(host, record);
  }
};

// Lets loopback traffic through while the virtual clock stands still.
void settle() {
  for (int idle = 0; idle < 3;) {
    if (RunLoop::main().runPending() == 0) {
      ++idle;
      std::this_thread::sleep_for(200us);
    } else {
      idle = 0;
    }
  }
}

void pump(Clock::Duration total) {
  for (Clock::Duration t{}; t < total; t += 50ms) {
    settle();
    RunLoop::main().advanceClock(50ms);
  }
  settle();
}

struct Harness {
  ScopedVirtualClock clock;
  FakeSnmpAgent agent;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<SnmpDiscovery> discovery = std::make_shared<SnmpDiscovery>();
  explicit Harness(std::map<std::string, FakeSnmpHost> hosts) : agent(std::move(hosts)) {
    discovery->setDelegate(delegate);
    discovery->setBroadcastAddress("127.0.0.1");
    discovery->setPort(agent.port());
  }
};

FakeSnmpHost printer(const std::string& name, std::optional<std::string> deviceId) {
  FakeSnmpHost host;
  host.objects = {{kSysName, str(name)}, {kDeviceDescr, str(name + " descr")}, {kPrinterName, str(name + " queue")}};
  if (deviceId) host.objects[kPrinterDeviceId] = str(*deviceId);
  return host;
}

TEST(SnmpDiscovery, ResolvesPrinterAfterBroadcastStagesAndTwoRequests) {
  Harness h({{"127.0.0.2", printer("lab", "MFG:HP;MDL:HP LaserJet 400;")}, {"127.0.0.3", printer("desk", "x")}});
  h.delegate->rejected = {"127.0.0.3"};
  h.discovery->start();
  pump(2500ms);
  EXPECT_EQ(h.agent.broadcasts(), 3);  // one second apart
  EXPECT_TRUE(h.delegate->resolved.empty());
  pump(2s);
  EXPECT_EQ(h.delegate->asked, (std::vector<std::string>{"127.0.0.2=lab", "127.0.0.3=desk"}));
  ASSERT_EQ(h.delegate->resolved.size(), 1u);
  EXPECT_EQ(h.delegate->resolved[0].first, "127.0.0.2");
  EXPECT_EQ(h.delegate->resolved[0].second, (SnmpRecord{{"sysName", "lab"},
                                                        {"deviceDescr", "lab descr"},
                                                        {"printerName", "lab queue"},
                                                        {"deviceID", "MFG:HP;MDL:HP LaserJet 400;"}}));
  auto requests = h.agent.requests();
  EXPECT_EQ(requests["127.0.0.2"], (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(requests["127.0.0.3"], (std::vector<int>{1, 2, 3}));  // rejected: no unicast request

  // A second start while running sends nothing.
  h.discovery->start();
  pump(3s);
  EXPECT_EQ(h.agent.broadcasts(), 3);
}

TEST(SnmpDiscovery, FallsBackToObjectIdAndVendorObjects) {
  const std::string vendor = "1.3.6.1.4.1.236.11.5.1.1.1.26.0";  // request 9
  struct Case {
    const char* what;
    std::optional<std::string> objectId;
    bool answersGetNext;
    std::vector<int> expected;
    const char* deviceId;
  } cases[] = {
      // The GetNext answer comes under the object that follows the one asked for.
      {"next object", "1.3.6.1.4.1.99", true, {1, 2, 3, 4, 5, 6}, "MDL:Next;"},
      {"GetNext unanswered", "1.3.6.1.4.1.99", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "MDL:Vendor;"},
      {"no object id", std::nullopt, true, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}, "MDL:Vendor;"},
  };
  for (auto& c : cases) {
    FakeSnmpHost host = printer("p", std::nullopt);
    host.objects[vendor] = str("MDL:Vendor;");
    if (c.objectId) {
      host.objects[kSysObjectId] = SnmpOid::objectWithOid(*c.objectId);
      host.objects[*c.objectId + ".1"] = str("MDL:Next;");
    }
    if (!c.answersGetNext) host.silentFor = {6};
    Harness h({{"127.0.0.2", host}});
    h.discovery->start();
    pump(8s);
    EXPECT_EQ(h.agent.requests()["127.0.0.2"], c.expected) << c.what;
    ASSERT_EQ(h.delegate->resolved.size(), 1u) << c.what;
    EXPECT_EQ(h.delegate->resolved[0].second.at("deviceID"), c.deviceId) << c.what;
    h.discovery->stop();
    pump(1s);
  }
}

TEST(SnmpDiscovery, CrossingAnswersReachTheirOwnHosts) {
  auto slow = printer("slow", "MDL:Slow;");
  slow.heldFor = {4};
  Harness h({{"127.0.0.2", slow}, {"127.0.0.3", printer("fast", "MDL:Fast;")}});
  h.discovery->start();
  pump(3500ms);
  // The fast host's answers arrive while the slow host's receive is served.
  h.agent.release();
  pump(3s);
  std::map<std::string, SnmpRecord> resolved(h.delegate->resolved.begin(), h.delegate->resolved.end());
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved["127.0.0.2"].at("deviceID"), "MDL:Slow;");
  EXPECT_EQ(resolved["127.0.0.2"].at("printerName"), "slow queue");
  EXPECT_EQ(resolved["127.0.0.3"].at("deviceID"), "MDL:Fast;");
  EXPECT_EQ(resolved["127.0.0.3"].at("deviceDescr"), "fast descr");
}

TEST(SnmpDiscovery, AnswersThatComeAfterTheirOwnWindowStillCount) {
  // An agent that answers every request a little after its second: all
  // three broadcasts, then each question to the host itself.
  auto slow = printer("slow", "MDL:Slow;");
  slow.heldFor = {1, 2, 3, 4, 5};
  Harness h({{"127.0.0.2", slow}});
  h.discovery->start();
  pump(3200ms);
  EXPECT_EQ(h.agent.broadcasts(), 3);
  for (int answer = 0; answer < 3 && h.delegate->resolved.empty(); ++answer) {
    h.agent.release();
    pump(1300ms);
  }
  EXPECT_EQ(h.delegate->asked, (std::vector<std::string>{"127.0.0.2=slow"}));
  ASSERT_EQ(h.delegate->resolved.size(), 1u);
  EXPECT_EQ(h.delegate->resolved[0].second.at("deviceID"), "MDL:Slow;");
  EXPECT_EQ(h.delegate->resolved[0].second.at("deviceDescr"), "slow descr");
  EXPECT_EQ(h.delegate->resolved[0].second.at("printerName"), "slow queue");
  h.discovery->stop();
}

TEST(SnmpDiscovery, OnlyAnswersOfTheCurrentCycleCount) {
  Harness h({{"127.0.0.2", printer("lab", "MDL:A;")}});
  h.discovery->start();
  pump(5s);
  h.discovery->stop();
  ASSERT_EQ(h.delegate->asked, (std::vector<std::string>{"127.0.0.2=lab"}));

  // The same host, no longer answering anything.
  auto silent = printer("lab", "MDL:A;");
  silent.silentFor = {1, 2, 3, 4, 5, 6};
  FakeSnmpAgent gone({{"127.0.0.2", silent}});
  h.discovery->setPort(gone.port());
  h.delegate->asked.clear();
  h.discovery->start();
  pump(5s);
  EXPECT_TRUE(h.delegate->asked.empty()) << "a host that did not answer this cycle is not reported again";
}

TEST(SnmpDiscovery, StopEndsTheChainsAndAllowsANewStart) {
  Harness h({{"127.0.0.2", printer("lab", "MDL:A;")}});
  h.discovery->start();
  pump(1500ms);
  h.discovery->stop();
  pump(3s);
  EXPECT_EQ(h.agent.broadcasts(), 2);
  EXPECT_FALSE(h.discovery->running());
  h.discovery->start();
  pump(5s);
  EXPECT_EQ(h.delegate->resolved.size(), 1u);
}

}  // namespace
}  // namespace quorlane

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "integration/support/AvahiPeer.h"
#include "connectivity/discovery/NetServices.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::AvahiPeer;

const auto* const peer = ::testing::AddGlobalTestEnvironment(new AvahiPeer);

struct Listener : NetServicesDelegate {
  int reports = 0;
  size_t lastReported = 0;  // services in the last report
  bool complete = false;    // whether it came with every service resolved
  std::vector<std::string> errors;
  void netServicesFinished(NetServices& ns) override {
    ++reports;
    lastReported = ns.services().size();
    complete = !ns.resolving();
  }
  void netServices_error(NetServices&, const std::string& message) override { errors.push_back(message); }
};

std::shared_ptr<net::DnsSdService> named(const NetServices& ns, const std::string& name) {
  for (auto& s : ns.services()) {
    if (s->name() == name) return s;
  }
  return nullptr;
}

TEST(AvahiBrowsing, ResolvesPublishedServicesAndFollowsDepartures) {
  if (AvahiPeer::notInstalled()) GTEST_SKIP() << AvahiPeer::error();
  ASSERT_TRUE(AvahiPeer::running()) << AvahiPeer::error();
  auto lab = AvahiPeer::publish("Lab Printer", "_pdl-datastream._tcp", 9100, {"ty=Lab", "note=Room 4"});
  auto office = AvahiPeer::publish("Office Printer", "_pdl-datastream._tcp", 9101, {"product=(Office 1)"}, "127.0.0.5");
  auto listener = std::make_shared<Listener>();
  auto ns = std::make_shared<NetServices>("_pdl-datastream._tcp.", listener);
  ns->scan();
  // The two may arrive in one report or, the second coming later, in two.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->lastReported == 2 && listener->complete; }, 20s))
      << ns->services().size() << " services";
  ASSERT_TRUE(listener->errors.empty());

  auto office2 = named(*ns, "Office Printer");
  ASSERT_TRUE(office2);
  ASSERT_EQ(office2->addresses().size(), 1u);
  EXPECT_EQ(office2->addresses()[0].family, AF_INET);
  EXPECT_EQ(office2->addresses()[0].host, "127.0.0.5");
  EXPECT_EQ(office2->port(), 9101);
  EXPECT_EQ(office2->hostName(), "host-5.local");
  EXPECT_EQ(NetServices::parseTxtRecord(*office2), (std::map<std::string, std::string>{{"product", "(Office 1)"}}));
  auto lab2 = named(*ns, "Lab Printer");
  ASSERT_TRUE(lab2);
  EXPECT_EQ(NetServices::parseTxtRecord(*lab2), (std::map<std::string, std::string>{{"ty", "Lab"}, {"note", "Room 4"}}));

  int before = listener->reports;
  lab.clear();  // stops the publisher: the service goes away
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->reports > before && listener->complete; }, 20s));
  EXPECT_EQ(listener->lastReported, 1u);
  EXPECT_EQ(ns->services()[0]->name(), "Office Printer");
}

}  // namespace
}  // namespace quorlane

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "FakeDnsSd.h"
#include "connectivity/discovery/NetServices.h"

namespace quorlane {
namespace {

using test::FakeDnsSdBrowser;
using test::fakeService;

struct Listener : NetServicesDelegate {
  std::vector<std::vector<std::string>> reports;  // service names of each report
  std::vector<bool> partial;                       // of each report: made while others still resolve
  std::vector<std::string> errors;
  void netServicesFinished(NetServices& browser) override {
    std::vector<std::string> names;
    for (auto& s : browser.services()) names.push_back(s->name());
    reports.push_back(names);
    partial.push_back(browser.resolving());
  }
  void netServices_error(NetServices&, const std::string& message) override { errors.push_back(message); }
};

struct Harness {
  std::shared_ptr<FakeDnsSdBrowser> browser = std::make_shared<FakeDnsSdBrowser>();
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  std::shared_ptr<NetServices> ns = std::make_shared<NetServices>("_ipp._tcp.", listener, browser);
  net::SocketAddress address{AF_INET, "127.0.0.5", 631};
};

TEST(NetServices, ResolvesSideBySideAndReportsTheResolvedList) {
  Harness h;
  h.ns->scan();
  auto a = fakeService("A"), b = fakeService("B"), c = fakeService("C");
  h.browser->find({a, b, c});
  for (auto& s : {a, b, c}) EXPECT_TRUE(s->resolving) << s->name();
  h.ns->scan();  // ignored while resolving
  EXPECT_EQ(h.browser->searches, 1);
  // Answers come in any order; a service found meanwhile starts at once.
  b->resolve({h.address});
  a->resolve({h.address});
  auto d = fakeService("D");
  h.browser->find({d});
  EXPECT_EQ(d->resolveCalls, 1);
  c->resolve({h.address});
  EXPECT_EQ(h.listener->partial, (std::vector<bool>{true, true, true})) << "D still resolves";
  d->resolve({h.address});
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_FALSE(h.listener->partial.back());
  for (auto& s : {a, b, c, d}) EXPECT_EQ(s->resolveCalls, 1) << s->name();
  EXPECT_FALSE(h.ns->running());

  // A later arrival brings a further report.
  auto e = fakeService("E");
  h.browser->find({e});
  e->resolve({h.address});
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST(NetServices, FailedResolutionDropsTheServiceAndGoesOn) {
  Harness h;
  h.ns->scan();
  auto a = fakeService("A"), b = fakeService("B"), c = fakeService("C");
  h.browser->find({a, b, c});
  a->fail();
  b->resolve({h.address});
  // The browser drops C before its resolution fails: the walk still ends.
  h.browser->remove(c);
  c->fail();
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(h.listener->partial.back());
  EXPECT_FALSE(h.ns->running());
}

TEST(NetServices, AServiceThatNeverAnswersHoldsUpNoOther) {
  Harness h;
  h.ns->scan();
  auto silent = fakeService("Silent"), a = fakeService("A");
  h.browser->find({silent, a});
  // A reports at once, long before the silent one's time limit.
  a->resolve({h.address});
  ASSERT_EQ(h.listener->reports.size(), 1u);
  EXPECT_TRUE(h.listener->partial[0]);
  EXPECT_TRUE(h.ns->running());
  EXPECT_EQ(h.ns->services()[1]->addresses().size(), 1u);
  EXPECT_TRUE(h.ns->services()[0]->addresses().empty());
  // Its time limit ends the browse with a report of the others.
  silent->fail();
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(h.listener->partial.back());
  EXPECT_FALSE(h.ns->running());
}

TEST(NetServices, RemovalBeforeTheResolvePointKeepsTheWalkInStep) {
  Harness h;
  h.ns->scan();
  auto a = fakeService("A"), b = fakeService("B");
  h.browser->find({a, b});
  a->resolve({h.address});
  b->resolve({h.address});
  h.browser->remove(a);
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"B"}));
  auto c = fakeService("C");
  h.browser->find({c});
  ASSERT_TRUE(c->resolving);
  c->resolve({h.address});
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"B", "C"}));

  // A service that goes away while it resolves is no longer waited for.
  auto d = fakeService("D"), e = fakeService("E");
  h.browser->find({d, e});
  h.browser->remove(d);
  EXPECT_FALSE(d->resolving);
  ASSERT_TRUE(e->resolving);
  e->resolve({h.address});
  EXPECT_EQ(h.listener->reports.back(), (std::vector<std::string>{"B", "C", "E"}));
}

TEST(NetServices, SearchFailureReachesTheDelegateAndAllowsARestart) {
  Harness h;
  h.ns->scan();
  h.browser->failSearch(-12);
  EXPECT_EQ(h.listener->errors, (std::vector<std::string>{"Error searching for net services: -12"}));
  EXPECT_FALSE(h.ns->running());
  h.ns->scan();
  EXPECT_EQ(h.browser->searches, 2);
  EXPECT_TRUE(h.listener->reports.empty());
}

TEST(NetServices, ParsesTxtRecords) {
  EXPECT_EQ(NetServices::parseTxtRecordData(test::txtRecord({"rp=ipp/print", "ty=Lab Printer", "note=Room 4",
                                                             "product=(HP LaserJet 400)"})),
            (std::map<std::string, std::string>{
                {"rp", "ipp/print"}, {"ty", "Lab Printer"}, {"note", "Room 4"}, {"product", "(HP LaserJet 400)"}}));
  EXPECT_EQ(NetServices::parseTxtRecordData(test::txtRecord({"flag", "empty=", "=x", "bad=\xff\xfe", "rp=a", "rp=b"})),
            (std::map<std::string, std::string>{{"empty", ""}, {"rp", "a"}}));
  // Keys match without regard to case; the first spelling's value counts.
  EXPECT_EQ(NetServices::parseTxtRecordData(test::txtRecord({"RP=ipp/print", "Product=(Laser)", "Note=Room 4", "rp=x"})),
            (std::map<std::string, std::string>{{"rp", "ipp/print"}, {"product", "(Laser)"}, {"note", "Room 4"}}));
  // A string longer than what is left ends the record.
  auto truncated = test::txtRecord({"ty=A"});
  truncated.push_back(40);
  truncated.push_back('x');
  EXPECT_EQ(NetServices::parseTxtRecordData(truncated), (std::map<std::string, std::string>{{"ty", "A"}}));
  EXPECT_TRUE(NetServices::parseTxtRecordData({}).empty());
}

}  // namespace
}  // namespace quorlane

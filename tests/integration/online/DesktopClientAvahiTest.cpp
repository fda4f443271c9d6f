// A desktop print client announced by DNS-SD: the Wi-Fi scan finds it, asks
// it for its printers, lists them, and a job to one of them reaches it.

#include <gtest/gtest.h>


#include "connectivity/discovery/WiFiScanner.h"
#include "connectivity/online/InetProvider.h"
#include "connectivity/online/PtpPrintersLookup.h"
#include "connectivity/senders/PtpJobSender.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/SenderHarness.h"
#include "integration/support/WallClockWait.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/FakeDesktopClient.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

const auto* const avahi = ::testing::AddGlobalTestEnvironment(new test::AvahiPeer);

using test::waitFor;

TEST(DesktopClientAvahi, AnnouncedClientsPrintersAreListedAndPrintedTo) {
  if (!test::AvahiPeer::running()) GTEST_SKIP() << "avahi-daemon runs only inside scripts/netns-run.sh";
  ScopedVirtualClock clock;
  ScopedGlobals globals;
  auto& g = globals.get();
  g.settings = std::make_shared<Settings>();
  g.printerList = std::make_shared<HXPrinterList>();
  g.inetProvider = std::make_shared<InetProvider>();
  auto manager = std::make_shared<test::TestPrintManager>();
  g.printManager = manager;

  test::FakeDesktopClient client;
  auto port = std::stoi(client.address().substr(client.address().find(':') + 1));
  auto publisher = test::AvahiPeer::publish("Quillfern_Study", "_quillfern._tcp", port, {"client=Quillfern/win-5012"});

  auto scanner = WiFiScanner::create();
  scanner->snmpDiscovery().setBroadcastAddress("127.0.0.1");
  scanner->snmpDiscovery().setPort(9);
  scanner->setPtpPrintersRequest(PtpPrintersLookup::request());
  auto desktopPrinters = [&] {
    std::vector<std::shared_ptr<HXPrinter>> found;
    for (auto& p : g.printerList->printers()) {
      if (p->type() == HXPrinter::kTypeDesktopClient) found.push_back(p);
    }
    return found;
  };
  // The announcement may still be on its way when a cycle browses; a later
  // cycle finds it then.
  for (int cycle = 0; cycle < 5; ++cycle) {
    scanner->scan();
    // Desktop clients are browsed for in the scan's third phase.
    for (int phase = 0; phase < 3; ++phase) RunLoop::main().advanceClock(3s);
    if (waitFor([&] { return desktopPrinters().size() == 2; }, 5s)) break;
    RunLoop::main().advanceClock(32s);  // ends the cycle
  }
  ASSERT_EQ(desktopPrinters().size(), 2u) << client.paths().size() << " requests";
  auto printer = desktopPrinters().front();
  EXPECT_EQ(printer->address(), client.address());
  EXPECT_TRUE(printer->online());
  EXPECT_EQ(printer->description(), "Via Quillfern 5.0.12 on Windows");

  g.printerList->setSelectedPrinter(printer);
  auto sender = std::make_shared<PtpJobSender>(g.inetProvider, g.printerList);
  test::startJob(*sender, 2);
  ASSERT_TRUE(waitFor([&] { return manager->ends > 0; }));
  EXPECT_EQ(manager->failure, std::nullopt);
  auto pages = client.pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].pageHeader, "2/2");
  EXPECT_TRUE(pages[1].jpeg);
}

}  // namespace
}  // namespace quorlane

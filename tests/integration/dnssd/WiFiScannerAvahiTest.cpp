#include <gtest/gtest.h>

#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/WallClockWait.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::AvahiPeer;
using test::waitFor;

TEST(WiFiScannerAvahi, AdvertisedIppPrinterIsListedWithItsDriverAndGoesOffline) {
  if (AvahiPeer::notInstalled()) GTEST_SKIP() << AvahiPeer::error();
  ASSERT_TRUE(AvahiPeer::running()) << AvahiPeer::error();
  ScopedVirtualClock clock;
  ScopedGlobals globals;
  globals.get().printerList = std::make_shared<HXPrinterList>();
  auto hplip = std::make_shared<Hplip>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);

  test::PeerProcess printer("ipp");
  if (!printer.start("ippeveprinter.sh", {"application/vnd.hp-PCL", "HP", "HP LaserJet 400"})) {
    if (printer.notInstalled()) GTEST_SKIP() << printer.error();
    FAIL() << printer.error();
  }

  auto scanner = WiFiScanner::create();
  scanner->snmpDiscovery().setBroadcastAddress("127.0.0.1");
  scanner->snmpDiscovery().setPort(9);
  std::vector<std::string> posts;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      "", scanner.get(), [&](const Notification& n) { posts.push_back(n.name); });
  scanner->scan();

  auto& list = *globals.get().printerList;
  auto ipp = [&]() -> std::shared_ptr<HXPrinter> {
    for (auto& p : list.printers()) {
      if (p->protocol() == "_ipp._tcp.") return p;
    }
    return nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return ipp() && ipp()->online(); }));
  auto found = ipp();
  EXPECT_EQ(found->title(), "Quorlane Test Printer");
  EXPECT_EQ(found->publicId(), printer.address() + "/ipp/print");
  EXPECT_EQ(HXPrinter::driverLibrary(found->driver()), HXPrinter::kLibraryHplip);
  EXPECT_EQ(found->driver(), HXDriverLibrary::driverForModel("HP LaserJet 400"));
  EXPECT_FALSE(found->papers().empty());

  // The cycle ends on time with its two closing notifications.
  RunLoop::main().advanceClock(32s);
  ASSERT_GE(posts.size(), 3u);
  EXPECT_EQ(posts.front(), "startScan");
  EXPECT_EQ(std::vector<std::string>(posts.end() - 2, posts.end()),
            (std::vector<std::string>{"WIFISCANNER_UPDATEDPRINTERS", "endSearch"}));

  printer.stop();
  EXPECT_TRUE(waitFor([&] { return !found->online(); }));
  // It stays listed, offline; the LPD service it announces on port 0 (no
  // LPD) is no printer of its own.
  EXPECT_EQ(list.printers().size(), 1u);
}

}  // namespace
}  // namespace quorlane

/*
 * Runs a WiFiScanner against the snmpd peer on the virtual clock and checks that its one printer
 * shows up with the agent's queue name, its location, the raw-port address and an Hplip driver for
 * its model. It then stops the agent and checks that the next scan leaves the printer offline.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "SnmpdPeer.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/TcpListener.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// The raw port moves off 9100, which printing tests listen on.
const bool rawPortMoved = [] { return setenv("QUORLANE_RAW_PORT", "19101", 1) == 0; }();

TEST(WiFiScannerSnmp, FindsTheAgentsPrinterWithItsModel) {
  if (test::SnmpdPeer::notInstalled()) GTEST_SKIP() << test::SnmpdPeer::error();
  ASSERT_TRUE(test::SnmpdPeer::ensureRunning()) << test::SnmpdPeer::error();
  ASSERT_TRUE(rawPortMoved);
  test::TcpListener raw("127.0.0.1", DiscoveredPrinterRecords::rawPort());
  ASSERT_TRUE(raw.ok());
  ScopedVirtualClock clock;
  ScopedGlobals globals;
  globals.get().printerList = std::make_shared<HXPrinterList>();
  auto hplip = std::make_shared<Hplip>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);

  auto scanner = WiFiScanner::create([] { return nullptr; });
  scanner->snmpDiscovery().setBroadcastAddress("255.255.255.255");
  scanner->snmpDiscovery().setPort(161);
  scanner->scan();
  auto& list = globals.get().printerList->printers();
  // SNMP starts 3 s into the cycle; its receives wait on the virtual clock.
  auto runUntil = [](const std::function<bool()>& done) {
    // Runs at most 1000 steps of 50 ms, so 50 s of virtual time. Each step runs pending work four
    // times, sleeping 1 ms when none was pending so replies from other threads can arrive, before
    // the clock moves on.
    for (int step = 0; step < 1000 && !done(); ++step) {
      for (int i = 0; i < 4; ++i) {
        if (RunLoop::main().runPending() == 0) std::this_thread::sleep_for(1ms);
      }
      RunLoop::main().advanceClock(50ms);
    }
  };
  runUntil([&] { return !list.empty(); });
  ASSERT_EQ(list.size(), 1u);
  auto printer = list[0];
  EXPECT_EQ(printer->title(), "lab queue");
  EXPECT_EQ(printer->description(), "Room 4");
  EXPECT_EQ(printer->discovery(), HXPrinter::kDiscoverySnmp);
  EXPECT_EQ(printer->address(), fmt::format("127.0.0.1:{}", DiscoveredPrinterRecords::rawPort()));
  EXPECT_EQ(printer->driver(), HXDriverLibrary::driverForModel("HP LaserJet 400"));
  EXPECT_EQ(HXPrinter::driverLibrary(printer->driver()), HXPrinter::kLibraryHplip);

  // The agent stops answering: the next cycle leaves the printer offline.
  runUntil([&] { return !scanner->runningScan(); });
  ASSERT_TRUE(printer->online());
  // Also marks the agent stopped, so a later ensureRunning starts it again.
  test::SnmpdPeer::stop();
  scanner->scan();
  runUntil([&] { return !scanner->runningScan(); });
  EXPECT_FALSE(scanner->runningScan());
  EXPECT_FALSE(printer->online()) << "\"Printer not available\" until it answers again";
}

}  // namespace
}  // namespace quorlane

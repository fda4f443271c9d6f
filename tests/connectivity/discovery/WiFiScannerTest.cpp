/*
 * Tests WiFiScanner's discovery cycle on a virtual clock, with fake DNS-SD browsers, loopback TCP
 * listeners and fake Star printers standing in for the network. The fixture starts each test with
 * an empty printer list, one fake driver library whose accept flag decides every record, and a
 * scanner whose browser factory records each browser in creation order. Every name the scanner
 * posts is collected in order, and tests compare those posts and the list's records at set points
 * of the cycle. Work that leaves the main thread, such as port probes and detectPrinterAtHost, is
 * awaited by pumping the main run loop.
 */
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <sys/socket.h>

#include <cstdlib>
#include <future>

#include "FakeDnsSd.h"
#include "TcpListener.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/FakeStarPrinter.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Records = DiscoveredPrinterRecords;

// The probed ports move off the well-known ones, before anything reads them.
const bool portsMoved = [] {
  // Moved ports sit above 1024, so the loopback listeners in these tests can bind them without
  // privileges.
  setenv("QUORLANE_LPD_PORT", "15515", 1);
  setenv("QUORLANE_RAW_PORT", "19100", 1);
  setenv("QUORLANE_STAR_PORT", "19107", 1);
  return true;
}();

struct FakeLibrary : HXDriverLibrary {
  bool accept = true;
  bool setDriverDetails(HXPrinter&) override { return accept; }
};

class WiFiScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(portsMoved);
    // Removes any saved list so records from an earlier test cannot be loaded back.
    std::filesystem::remove(HXPrinterList::path());
    globals_.get().printerList = std::make_shared<HXPrinterList>();
    // The same library is registered under codes 0 to 3, so flipping accept refuses records
    // carrying any of those codes.
    for (int code = 0; code < 4; ++code) HXDriverLibrary::registerLibrary(code, library_);
    // The factory runs once per browser the scanner makes; fakeBrowser depends on the order of
    // those calls.
    scanner_ = WiFiScanner::create([this] {
      browsers_.push_back(std::make_shared<test::FakeDnsSdBrowser>());
      return browsers_.back();
    });
    // SNMP goes to a loopback port where nothing answers.
    scanner_->snmpDiscovery().setBroadcastAddress("127.0.0.1");
    scanner_->snmpDiscovery().setPort(9);
    // Registered for every name with the scanner as sender, so posts_ keeps the scanner's own
    // posts in the order they were made.
    observer_ = NotificationCenter::defaultCenter().addObserver(
        "", scanner_.get(), [this](const Notification& n) { posts_.push_back(n.name); });
  }

  // By default the public id is the address, a slash and the discovery value, which keeps records
  // apart when several share a host.
  std::shared_ptr<HXPrinter> add(int32_t discovery, const std::string& address, std::string protocol = "",
                                 std::string id = "") {
    auto p = std::make_shared<HXPrinter>();
    p->setType(HXPrinter::kTypeWiFi);
    p->setDiscovery(discovery);
    p->setAddress(address);
    p->setPublicId(id.empty() ? address + "/" + std::to_string(discovery) : id);
    if (!protocol.empty()) p->setProtocol(protocol);
    // Only records with a discovery source start online, so the cycle's changes to online state
    // can be checked.
    p->setOnline(discovery != HXPrinter::kDiscoveryNone);
    list().addPrinter(p);
    return p;
  }
  HXPrinterList& list() { return *globals_.get().printerList; }
  test::FakeDnsSdBrowser& fakeBrowser(const std::string& type) {
    // Made in the order _printer, _pdl-datastream, _quillfern, _ipp.
    const std::vector<std::string> order = {Records::kLpdType, Records::kRawType, Records::kDesktopClientType,
                                            Records::kIppType};
    // Looks up the type's place in the creation order above and returns the browser made at that
    // place.
    return *browsers_[size_t(std::find(order.begin(), order.end(), type) - order.begin())];
  }
  int count(const std::string& name) { return int(std::count(posts_.begin(), posts_.end(), name)); }
  // Lets the running cycle end, starts the next and runs it to its check of
  // typed-address printers.
  void startNextCycleChecks() {
    // Starting 3 s into a cycle, 30 s more reaches 33 s, past the 32 s end, so the next scan() is
    // not ignored; 3 s into the new cycle the typed-address check runs.
    RunLoop::main().advanceClock(30s);
    scanner_->scan();
    RunLoop::main().advanceClock(3s);
  }
  // As the add-by-address screen does: from a background thread.
  int detect(const std::string& host) {
    auto chosen = globals_.get().printerList->selectedPrinter();
    // chosen is read on the calling thread first, and the future holds host by reference, so host
    // must outlive the wait below.
    auto result = std::async(std::launch::async, [&] { return scanner_->detectPrinterAtHost(host, chosen); });
    // The worker's result depends on main-loop work, so the loop is pumped here instead of
    // blocking on get().
    spinUntil([&] { return result.wait_for(0s) == std::future_status::ready; });
    return result.get();
  }
  void spinUntil(const std::function<bool()>& done) {
    // Gives up after about 5000 rounds of 1 ms without failing, so callers check the condition
    // again afterwards.
    for (int i = 0; i < 5000 && !done(); ++i) {
      RunLoop::main().runPending();
      std::this_thread::sleep_for(1ms);
    }
  }

  // Constructed first and destroyed last, so every later member runs on the virtual clock for its
  // whole life.
  ScopedVirtualClock clock_;
  ScopedGlobals globals_;
  std::shared_ptr<FakeLibrary> library_ = std::make_shared<FakeLibrary>();
  std::vector<std::shared_ptr<test::FakeDnsSdBrowser>> browsers_;
  std::shared_ptr<WiFiScanner> scanner_;
  std::vector<std::string> posts_;
  // Declared last so it is destroyed first, before posts_, which its callback writes to, goes
  // away.
  NotificationCenter::Observer observer_;
};

// Each advance below is one 3 s phase: IPP browse at 0 s, SNMP and typed-address checks at 3 s,
// raw at 6 s, desktop clients at 9 s, LPD at 12 s, WSD ending at 15 s, BJNP ending at 18 s.
TEST_F(WiFiScannerTest, CycleRunsItsPhasesAndEndsAfter32Seconds) {
  auto fixed = add(HXPrinter::kDiscoveryNone, "10.0.0.1:9100");
  fixed->setOnline(false);
  auto ipp = add(HXPrinter::kDiscoveryBonjour, "10.0.0.2:631", Records::kIppType);
  auto snmp = add(HXPrinter::kDiscoverySnmp, "10.0.0.3:9100");
  auto wsd = add(HXPrinter::kDiscoveryWsd, "10.0.0.4:80");
  auto bjnp = add(HXPrinter::kDiscoveryBjnp, "10.0.0.5:8611");

  scanner_->scan();
  scanner_->scan();  // ignored while the cycle runs
  EXPECT_EQ(posts_, std::vector<std::string>{"startScan"});
  EXPECT_EQ(fakeBrowser(Records::kIppType).searches, 1);
  // The Bonjour record goes offline as soon as the cycle starts and waits for a new report.
  EXPECT_FALSE(ipp->online());

  RunLoop::main().advanceClock(3s);
  EXPECT_TRUE(scanner_->snmpDiscovery().running());
  EXPECT_TRUE(fixed->online());
  // The SNMP record is not found again by the silent SNMP port, so it stays offline.
  EXPECT_FALSE(snmp->online());
  RunLoop::main().advanceClock(3s);
  EXPECT_EQ(fakeBrowser(Records::kRawType).searches, 1);
  RunLoop::main().advanceClock(3s);
  EXPECT_EQ(fakeBrowser(Records::kDesktopClientType).searches, 1);
  EXPECT_EQ(fakeBrowser(Records::kLpdType).searches, 0);
  RunLoop::main().advanceClock(3s);
  EXPECT_EQ(fakeBrowser(Records::kLpdType).searches, 1);
  EXPECT_TRUE(wsd->online());
  RunLoop::main().advanceClock(3s);
  // The WSD record still online at 12 s goes offline at 15 s, with no answer from its discovery.
  EXPECT_FALSE(wsd->online());
  EXPECT_TRUE(bjnp->online());
  RunLoop::main().advanceClock(3s);
  EXPECT_FALSE(bjnp->online());

  RunLoop::main().advanceClock(13s);  // 31 s
  EXPECT_TRUE(scanner_->runningScan());
  // The counter is still zero one second before the end, so it is only changed when the cycle
  // ends.
  EXPECT_EQ(scanner_->scanCounter(), 0);
  scanner_->scan();  // still ignored between the last tick and the end
  EXPECT_EQ(posts_, std::vector<std::string>{"startScan"});
  RunLoop::main().advanceClock(1s);
  // At 32 s the cycle ends with one update post and then endSearch.
  EXPECT_EQ(posts_, (std::vector<std::string>{"startScan", "WIFISCANNER_UPDATEDPRINTERS", "endSearch"}));
  EXPECT_FALSE(scanner_->runningScan());
  // SNMP discovery stops only through queued main-loop work, so the loop is run before checking
  // it.
  RunLoop::main().runPending();
  EXPECT_FALSE(scanner_->snmpDiscovery().running());

  // Once the cycle has ended, scan() starts a new one at once.
  scanner_->scan();
  EXPECT_EQ(count("startScan"), 2);
}

TEST_F(WiFiScannerTest, BonjourReportsBuildRecordsAtAnyTime) {
  auto& ipp = fakeBrowser(Records::kIppType);
  scanner_->scan();
  auto service = test::fakeService("HP LaserJet 400 @ office-mac");
  ipp.find({service});
  service->resolve({{AF_INET, "127.0.0.5", 631}}, test::txtRecord({"rp=ipp/print"}));
  ASSERT_EQ(list().printers().size(), 1u);
  auto printer = list().printers()[0];
  // The public id is address and port joined with the rp value from the TXT record.
  EXPECT_EQ(printer->publicId(), "127.0.0.5:631/ipp/print");
  // The driver matches the model text before " @ " in the service name.
  EXPECT_EQ(printer->driver(), HXDriverLibrary::driverForModel("HP LaserJet 400"));
  EXPECT_TRUE(printer->online());
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 1);

  // Long after the cycle, the printer goes away: its record stays, offline.
  RunLoop::main().advanceClock(60s);
  // Removing the service leaves its record in the list, now offline.
  ipp.remove(service);
  EXPECT_FALSE(printer->online());
  ASSERT_EQ(list().printers().size(), 1u);
  // ... and a new one still appears.
  auto second = test::fakeService("Office");
  ipp.find({second});
  second->resolve({{AF_INET, "127.0.0.6", 631}}, test::txtRecord({"product=(Office Jet)"}));
  EXPECT_EQ(list().printers().size(), 2u);

  // A record its driver library refuses is not listed.
  library_->accept = false;
  auto refused = test::fakeService("Refused");
  ipp.find({refused});
  refused->resolve({{AF_INET, "127.0.0.7", 631}});
  // The refused record is dropped, so the count stays at the two accepted printers.
  EXPECT_EQ(list().printers().size(), 2u);
}

// Sixty-one services in one find: the silent one never resolves and the withdrawn one is removed,
// so 61 - 2 = 59 are listed.
TEST_F(WiFiScannerTest, ManyPrintersAreListedWhileOneNeverAnswers) {
  auto& ipp = fakeBrowser(Records::kIppType);
  scanner_->scan();
  // Sixty printers on hosts of their own and one known to work, in one batch.
  std::vector<std::shared_ptr<test::FakeDnsSdService>> services;
  for (int i = 0; i < 60; ++i) services.push_back(test::fakeService(fmt::format("Printer {}", i)));
  auto knownGood = test::fakeService("Known good");
  services.push_back(knownGood);
  ipp.find(services);
  auto& silent = services[0];     // never answers
  auto& withdrawn = services[1];  // goes away while it resolves
  auto host = [](int i) { return net::SocketAddress{AF_INET, fmt::format("127.0.1.{}", i), 8640}; };

  // Resolutions run side by side: the silent one holds a place, never the queue.
  ipp.remove(withdrawn);
  // Several rounds resolve every service still resolving; each must have been asked once only,
  // whatever the number of rounds.
  for (int round = 0; round < 10; ++round) {
    for (size_t i = 2; i < services.size(); ++i) {
      if (services[i]->resolving) services[i]->resolve({host(int(i))}, test::txtRecord({"rp=ipp/print"}));
    }
  }
  EXPECT_TRUE(silent->resolving);
  for (auto& service : services) EXPECT_EQ(service->resolveCalls, 1) << service->name();
  // The others are listed without waiting for the silent one.
  EXPECT_EQ(list().printers().size(), 59u) << "all but the silent and the withdrawn one";
  bool listed = false;
  for (auto& printer : list().printers()) listed = listed || printer->title() == "Known good";
  EXPECT_TRUE(listed);
  for (auto& printer : list().printers()) EXPECT_TRUE(printer->online()) << *printer->title();
  // The IPP browse keeps running while any resolution is outstanding.
  EXPECT_TRUE(scanner_->browser(Records::kIppType).running());
  // Its time runs out: it is dropped, and the browse ends.
  silent->fail();
  EXPECT_EQ(list().printers().size(), 59u);
  EXPECT_FALSE(scanner_->browser(Records::kIppType).running());
}

TEST_F(WiFiScannerTest, ARawPrinterStillResolvingInTheNextCycleStaysOnline) {
  auto& raw = fakeBrowser(Records::kRawType);
  auto host = [](int i) { return net::SocketAddress{AF_INET, fmt::format("127.0.2.{}", i), 9100}; };
  auto browse = [&] {
    auto fast = test::fakeService("Fast"), slow = test::fakeService("Slow");
    raw.find({fast, slow});
    fast->resolve({host(1)}, test::txtRecord({"product=(Office Jet)"}));
    return slow;
  };
  scanner_->scan();
  // Advancing 6 s puts the cycle in its second phase, where the raw browser starts.
  RunLoop::main().advanceClock(6s);  // the raw printers' browse starts in the cycle's second phase
  browse()->resolve({host(2)}, test::txtRecord({"product=(Office Jet)"}));
  ASSERT_EQ(list().printers().size(), 2u);

  // Sixty seconds ends the first cycle, so the scan() after it starts a second one.
  RunLoop::main().advanceClock(60s);
  scanner_->scan();
  RunLoop::main().advanceClock(6s);
  auto slow = browse();
  // Fast's report comes while Slow resolves: Slow is not gone.
  for (auto& printer : list().printers()) EXPECT_TRUE(printer->online()) << *printer->title();
  // Its time runs out: the closing report takes it offline.
  slow->fail();
  // Only Fast answered in the second cycle, so only Fast stays online.
  for (auto& printer : list().printers()) EXPECT_EQ(printer->online(), printer->title() == "Fast") << *printer->title();
}

TEST_F(WiFiScannerTest, EachPrinterIsOneRecordAndTheChosenOneStaysChosen) {
  int selectionPosts = 0;
  auto selections = NotificationCenter::defaultCenter().addObserver(
      "SELECTEDPRINTER_CHANGED", nullptr, [&](const Notification&) { ++selectionPosts; });
  auto& lpd = fakeBrowser(Records::kLpdType);
  auto& ipp = fakeBrowser(Records::kIppType);
  scanner_->scan();
  // Advancing 12 s reaches the fourth phase, where the LPD browser starts.
  RunLoop::main().advanceClock(12s);  // the LPD browser starts in the fourth phase

  // Two queues of one print server are two printers.
  auto qa = test::fakeService("Office qa", Records::kLpdType);
  auto qb = test::fakeService("Office qb", Records::kLpdType);
  lpd.find({qa, qb});
  qa->resolve({{AF_INET, "127.0.0.30", 515}}, test::txtRecord({"rp=qa"}));
  qb->resolve({{AF_INET, "127.0.0.30", 515}}, test::txtRecord({"rp=qb"}));
  ASSERT_EQ(list().printers().size(), 2u);
  auto chosen = list().printers()[0];
  EXPECT_EQ(chosen->lpdQueue(), "qa");
  EXPECT_EQ(chosen->publicId(), "127.0.0.30:515/qa");
  EXPECT_EQ(list().printers()[1]->publicId(), "127.0.0.30:515/qb");
  // Same host and port but different queues: the two records are not grouped.
  EXPECT_FALSE(chosen->groupsWith(*list().printers()[1]));
  list().setSelectedPrinter(chosen);
  ASSERT_EQ(selectionPosts, 1);

  // An IPP printer that comes back on another port is the same row, online.
  auto lab = test::fakeService("Lab");
  ipp.find({lab});
  lab->resolve({{AF_INET, "127.0.0.31", 631}}, test::txtRecord({"rp=ipp/print"}));
  ASSERT_EQ(list().printers().size(), 3u);
  auto labRecord = list().printers()[2];
  ipp.remove(lab);
  EXPECT_FALSE(labRecord->online());
  auto moved = test::fakeService("Lab");
  ipp.find({moved});
  moved->resolve({{AF_INET, "127.0.0.31", 8631}}, test::txtRecord({"rp=ipp/print"}));
  // The moved service matches the existing Lab record though its port differs, so no third
  // LPD-style duplicate is added.
  ASSERT_EQ(list().printers().size(), 3u);
  EXPECT_EQ(list().printers()[2], labRecord);
  EXPECT_TRUE(labRecord->online());
  EXPECT_EQ(labRecord->address(), "127.0.0.31:8631");

  // The other queue announced again, then a whole search with every report:
  // the user's choice stands and nothing posted a new one.
  lpd.remove(qb);
  lpd.find({qb});
  qb->resolve({{AF_INET, "127.0.0.30", 515}}, test::txtRecord({"rp=qb"}));
  qa->resolve({{AF_INET, "127.0.0.30", 515}}, test::txtRecord({"rp=qa"}));
  // From 12 s, 20 s more reaches 32 s, so the cycle ends during this advance.
  RunLoop::main().advanceClock(20s);
  EXPECT_EQ(count("endSearch"), 1);
  EXPECT_EQ(list().selectedPrinter(), chosen);
  EXPECT_EQ(chosen->lpdQueue(), "qa");
  EXPECT_EQ(list().printers().size(), 3u);
  EXPECT_EQ(selectionPosts, 1);
}

TEST_F(WiFiScannerTest, APrinterSnmpFoundFirstIsOneRowOnceItAnnouncesItself) {
  test::TcpListener port("127.0.0.23", Records::rawPort());
  ASSERT_TRUE(port.ok());
  scanner_->snmpDiscovery_ResolvedPrinter({{"sysName", "NPI1234"}, {"deviceID", "MFG:HP;MDL:HP LaserJet 400;"}},
                                          "127.0.0.23");
  // The record appears only after a port probe off the main thread, so the loop is pumped until it
  // does.
  spinUntil([&] { return !list().printers().empty(); });
  ASSERT_EQ(list().printers().size(), 1u);
  auto record = list().printers()[0];
  list().setSelectedPrinter(record);

  auto& raw = fakeBrowser(Records::kRawType);
  scanner_->scan();
  RunLoop::main().advanceClock(6s);  // the raw browser starts in the second phase
  auto service = test::fakeService("Office raw", Records::kRawType);
  raw.find({service});
  service->resolve({{AF_INET, "127.0.0.23", Records::rawPort()}});
  // The Bonjour report for the same host and raw port merges into the SNMP record instead of
  // adding a second row.
  ASSERT_EQ(list().printers().size(), 1u);
  EXPECT_EQ(list().printers()[0], record);
  EXPECT_EQ(record->title(), "Office raw");
  // The merged record takes the Bonjour title and discovery, and stays selected.
  EXPECT_EQ(record->discovery(), HXPrinter::kDiscoveryBonjour);
  EXPECT_EQ(list().selectedPrinter(), record);
}

TEST_F(WiFiScannerTest, SnmpHostFilter) {
  auto bonjour = add(HXPrinter::kDiscoveryBonjour, "127.0.0.10:631");
  auto snmp = add(HXPrinter::kDiscoverySnmp, "127.0.0.11:9100");
  snmp->setOnline(false);
  add(HXPrinter::kDiscoveryManual, "127.0.0.12:9100");
  // A host already held online by a Bonjour record needs no SNMP resolution and causes no post.
  EXPECT_FALSE(scanner_->snmpDiscovery_NeedToResolvePrinter("x", "127.0.0.10"));
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 0);
  EXPECT_FALSE(scanner_->snmpDiscovery_NeedToResolvePrinter("x", "127.0.0.11"));
  // A host held by an offline SNMP record is brought online from here without resolving, with one
  // update post.
  EXPECT_TRUE(snmp->online());
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 1);
  // A manually added record does not stop SNMP from resolving its host.
  EXPECT_TRUE(scanner_->snmpDiscovery_NeedToResolvePrinter("x", "127.0.0.12"));
  EXPECT_TRUE(scanner_->snmpDiscovery_NeedToResolvePrinter("x", "127.0.0.1"));  // prefix of .10 to .12 only
}

TEST_F(WiFiScannerTest, SnmpPrinterIsAddedWithItsOpenPort) {
  test::TcpListener raw("127.0.0.21", Records::rawPort());
  ASSERT_TRUE(raw.ok());
  scanner_->snmpDiscovery_ResolvedPrinter({{"sysName", "lab"}, {"deviceID", "MFG:HP;MDL:HP LaserJet 400;"}},
                                          "127.0.0.21");
  EXPECT_TRUE(list().printers().empty()) << "the main thread does not wait for the port probe";
  spinUntil([&] { return !list().printers().empty(); });
  ASSERT_EQ(list().printers().size(), 1u);
  auto printer = list().printers()[0];
  EXPECT_EQ(printer->address(), fmt::format("127.0.0.21:{}", Records::rawPort()));
  // The protocol follows the port that answered: an open raw port gives the raw type.
  EXPECT_EQ(printer->protocol(), Records::kRawType);
  EXPECT_EQ(printer->driver(), HXDriverLibrary::driverForModel("HP LaserJet 400"));
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 1);
  // Nothing listens at .22: no record and nothing posted.
  scanner_->snmpDiscovery_ResolvedPrinter({{"sysName", "gone"}}, "127.0.0.22");
  auto settled = std::chrono::steady_clock::now() + 300ms;  // a refused probe ends at once
  spinUntil([&] { return std::chrono::steady_clock::now() > settled; });
  EXPECT_EQ(list().printers().size(), 1u);
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 1);
}

TEST_F(WiFiScannerTest, TypedAddressPrintersAreCheckedEachCycle) {
  auto listener = std::make_unique<test::TcpListener>("127.0.0.31", Records::rawPort());
  ASSERT_TRUE(listener->ok());
  auto up = add(HXPrinter::kDiscoveryManual, fmt::format("127.0.0.31:{}", Records::rawPort()));
  up->setOnline(false);
  auto down = add(HXPrinter::kDiscoveryManual, fmt::format("127.0.0.32:{}", Records::rawPort()));
  scanner_->scan();
  RunLoop::main().advanceClock(3s);
  // The first cycle's typed-address check moves up online and down offline; each change posts one
  // update, making 2.
  spinUntil([&] { return up->online() && !down->online(); });
  EXPECT_TRUE(up->online());
  EXPECT_FALSE(down->online());
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 2);

  // The host stops answering: offline in the next cycle, with one update.
  listener.reset();
  startNextCycleChecks();
  spinUntil([&] { return !up->online(); });
  EXPECT_FALSE(up->online());
  // Waits for every outstanding check to finish before counting posts, so late checks do not
  // change the count.
  spinUntil([&] { return scanner_->pendingOnlineChecks() == 0; });
  RunLoop::main().runPending();
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 4);  // + the end of the first cycle
}

TEST_F(WiFiScannerTest, DetectPrinterAtHostFromABackgroundThread) {
  auto listener = std::make_unique<test::TcpListener>("127.0.0.41", Records::lpdPort());
  test::TcpListener raw("127.0.0.41", Records::rawPort());
  ASSERT_TRUE(listener->ok() && raw.ok());
  // Results seen here: 0 adds a printer, 1 finds a host already listed, 2 finds no printer or one
  // its library refuses.
  EXPECT_EQ(detect("127.0.0.41"), 0);
  ASSERT_EQ(list().printers().size(), 1u);
  auto printer = list().printers()[0];
  // Both LPD and raw ports answer, and the record takes the LPD type.
  EXPECT_EQ(printer->protocol(), Records::kLpdType);  // both ports open: LPD
  EXPECT_EQ(list().selectedPrinter(), printer);
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 1);

  // The same host a second time finds the existing record instead of adding one.
  EXPECT_EQ(detect("127.0.0.41"), 1);
  listener.reset();
  raw.close();
  // With both ports closed the host is not found and its existing record goes offline.
  EXPECT_EQ(detect("127.0.0.41"), 2);
  EXPECT_FALSE(printer->online());

  add(HXPrinter::kDiscoveryBonjour, "127.0.0.42:631");
  // A host already listed through Bonjour gives 1 and adds no second record.
  EXPECT_EQ(detect("127.0.0.42"), 1);

  // A printer its driver library refuses is not added, and not reported as found.
  test::TcpListener refused("127.0.0.43", Records::rawPort());
  library_->accept = false;
  EXPECT_EQ(detect("127.0.0.43"), 2);
  // The refused host leaves the two existing records unchanged.
  EXPECT_EQ(list().printers().size(), 2u);
}

TEST_F(WiFiScannerTest, TypedStarPrinterIsFoundAndCheckedByItsStarPort) {
  auto star = std::make_unique<test::FakeStarPrinter>();
  // Points the Star probe at the fake printer's own port for the rest of this test.
  test::ScopedEnv starPort("QUORLANE_STAR_PORT", std::to_string(star->port()));
  // Its raw port is open too: the Star port is asked first.
  test::TcpListener raw("127.0.0.1", Records::rawPort());
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(detect("127.0.0.1"), 0);
  ASSERT_EQ(list().printers().size(), 1u);
  auto found = list().printers()[0];
  EXPECT_EQ(found->title(), "SM-T300");
  EXPECT_EQ(found->description(), "WiFi printer at 127.0.0.1");
  // A Star printer is stored by host alone, without a port, and its public id is the host with
  // /manual-discovery.
  EXPECT_EQ(found->address(), "127.0.0.1");
  EXPECT_EQ(found->publicId(), "127.0.0.1/manual-discovery");
  EXPECT_EQ(found->protocol(), Records::kStarProtocol);
  EXPECT_EQ(found->discovery(), HXPrinter::kDiscoveryManual);
  EXPECT_FALSE(found->hasLandscape());
  EXPECT_FALSE(found->papers().empty());
  EXPECT_EQ(list().selectedPrinter(), found);
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 1);

  // Each cycle opens the port again; what it says refreshes the same record.
  found->setOnline(false);
  scanner_->scan();
  RunLoop::main().advanceClock(3s);
  // The cycle's typed-address check reopens the Star port and brings the same record back online.
  spinUntil([&] { return found->online() && scanner_->pendingOnlineChecks() == 0; });
  ASSERT_EQ(list().printers().size(), 1u);
  auto fresh = list().printers()[0];
  EXPECT_EQ(fresh, found);
  EXPECT_TRUE(fresh->online());
  EXPECT_EQ(list().selectedPrinter(), fresh);

  star.reset();
  // With the fake Star printer gone, the next cycle's check takes the record offline but keeps it
  // in the list.
  startNextCycleChecks();
  spinUntil([&] { return !fresh->online(); });
  EXPECT_FALSE(fresh->online());
  EXPECT_EQ(list().printers()[0], fresh);
}

// Every model of the Star model table is added with its roll papers; a
// model nobody knows is not taken for a raw printer either.
TEST_F(WiFiScannerTest, TypedStarPrintersOfEveryKnownModelAreAdded) {
  struct Case {
    const char* firmware;
    int result;
    size_t papers;
  };
  // Each case gives a firmware answer, the expected detect result and the expected paper count;
  // the unknown model gives 2 and no record though its raw port is open.
  for (const Case& c : {Case{"POP10 Ver1.0", 0, 6}, Case{"TSP143IIU Ver2.0", 0, 5}, Case{"SM-L200 Ver1.0", 0, 6},
                        Case{"XY-9 Ver1.0", 2, 0}}) {
    SCOPED_TRACE(c.firmware);
    // Clears the list and selection so each case starts from no records.
    list().setPrinters({});
    list().setSelectedPrinter(nullptr);
    test::FakeStarPrinter star;
    star.setFirmwareAnswer(c.firmware);
    // Each case's fake printer has its own port, so the variable is set again inside the loop.
    test::ScopedEnv starPort("QUORLANE_STAR_PORT", std::to_string(star.port()));
    test::TcpListener raw("127.0.0.1", Records::rawPort());
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(detect("127.0.0.1"), c.result);
    ASSERT_EQ(list().printers().size(), c.result == 0 ? 1u : 0u);
    if (c.result == 0) {
      EXPECT_EQ(list().printers()[0]->papers().size(), c.papers);
    }
  }
}

TEST_F(WiFiScannerTest, DesktopClientsAreAskedForTheirPrinters) {
  std::vector<std::string> asked;
  // Replaces the request to a desktop client with one that only records the address it was sent.
  scanner_->setPtpPrintersRequest([&](const std::string& address, std::weak_ptr<WiFiScanner>) {
    asked.push_back(address);
  });
  auto& browser = fakeBrowser(Records::kDesktopClientType);
  auto old = add(HXPrinter::kDiscoveryNone, "pc.local:8080", "", "old");
  old->setType(HXPrinter::kTypeDesktopClient);
  old->setOnline(true);
  scanner_->scan();
  RunLoop::main().advanceClock(9s);
  auto silent = test::fakeService("Quiet PC", Records::kDesktopClientType);
  auto office = test::fakeService("Office PC", Records::kDesktopClientType);
  browser.find({silent, office});
  silent->resolve({{AF_INET, "127.0.0.51", 8080}}, {}, "quiet.local", 8080);
  office->resolve({{AF_INET, "127.0.0.52", 8080}}, test::txtRecord({"client=Office/win-5012"}), "pc.local", 8080);
  // A client without TXT data is skipped; the next one is still asked, at
  // its resolved address.
  EXPECT_EQ(asked, std::vector<std::string>{"127.0.0.52:8080"});
  // The old desktop-client record was online before the scan and is offline by the third phase.
  EXPECT_FALSE(old->online());

  auto xml = XmlElement::elementWithData(std::string_view(
      "<printers><printer><title>Laser</title><public-id>p1</public-id></printer><other/></printers>"));
  // Only printer elements are read, so the other element adds nothing and one record joins the old
  // one.
  scanner_->inetProvider_PtpPrintersFinished(xml, "http://127.0.0.52:8080/printers");
  ASSERT_EQ(list().printers().size(), 2u);
  // The client TXT value Office/win-5012 becomes a description with version 5.0.12 and the
  // platform Windows.
  EXPECT_EQ(list().printers()[1]->description(), "Via Office 5.0.12 on Windows");
  // The record's address is host and port from the URL the printers were fetched from.
  EXPECT_EQ(list().printers()[1]->address(), "127.0.0.52:8080");
}

TEST_F(WiFiScannerTest, WsdRecordRefusedByItsLibraryNeverReachesTheList) {
  auto record = std::make_shared<HXPrinter>();
  record->setType(HXPrinter::kTypeWiFi);
  record->setPublicId("127.0.0.61:3702");
  record->setDriver(HXDriverLibrary::driverForModel("Epson ET-2750"));
  library_->accept = false;
  // The WSD record goes through the driver library first, and a refusal keeps it out of the list
  // with no post.
  scanner_->wsdDiscovery_ResolvedPrinter(record, "127.0.0.61:3702");
  EXPECT_TRUE(list().printers().empty());
  EXPECT_EQ(count("WIFISCANNER_UPDATEDPRINTERS"), 0);
  library_->accept = true;
  // The same record, once accepted, is added.
  scanner_->wsdDiscovery_ResolvedPrinter(record, "127.0.0.61:3702");
  EXPECT_EQ(list().printers().size(), 1u);
}

}  // namespace
}  // namespace quorlane

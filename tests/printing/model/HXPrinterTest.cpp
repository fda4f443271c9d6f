/*
 * Unit tests for HXPrinter and HXProfile. They cover the comma-separated driver string and its
 * parsing, record equality, and grouping of network entries that belong to one device. They also
 * cover recognising a printer found again under another id, refreshing a listed record from a
 * newly found one, descriptions and analytics words, and the snapshot copied for a job. The
 * profile tests check defaults and how resetFromPrinter fits choices to a printer's papers and
 * capabilities under different locales.
 */
#include <gtest/gtest.h>

#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Builds a WiFi record with only address, protocol and optional resource path, the fields that
// grouping and re-finding compare.
std::shared_ptr<HXPrinter> wifiPrinter(const std::string& address, std::optional<std::string> protocol,
                                       std::optional<std::string> resourcePath = std::nullopt) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setAddress(address);
  printer->setProtocol(std::move(protocol));
  printer->setResourcePath(std::move(resourcePath));
  return printer;
}

// Builds a paper whose server id doubles as its title.
std::shared_ptr<HXPaper> paper(const std::string& id, int32_t width, int32_t height) {
  auto p = std::make_shared<HXPaper>();
  p->setServerId(id);
  p->setTitle(id);
  p->setWidth(width);
  p->setHeight(height);
  return p;
}

// composeDriver joins title, library and code with commas and strips commas from the parts, so
// parsing back is unambiguous. For example, "XP-600, rev 2" becomes "XP-600 rev 2".
TEST(DriverStringTest, ComposeDropsCommasAndParsesBack) {
  auto driver = HXPrinter::composeDriver(2, "XP-600, rev 2", "Epson XP-600, series");
  EXPECT_EQ(driver, "Epson XP-600 series,2,XP-600 rev 2");
  EXPECT_EQ(HXPrinter::driverTitle(driver), "Epson XP-600 series");
  EXPECT_EQ(HXPrinter::driverLibrary(driver), 2);
  EXPECT_EQ(HXPrinter::driverCode(driver), "XP-600 rev 2");
}

// A string without exactly three fields, or no string at all, gives library 0 and neither title
// nor code.
TEST(DriverStringTest, MalformedStringsGiveLibraryZeroAndNoFields) {
  for (std::optional<std::string> driver : {std::optional<std::string>("Title,3"), std::optional<std::string>("a,3,b,c"),
                                            std::optional<std::string>(""), std::optional<std::string>()}) {
    EXPECT_EQ(HXPrinter::driverLibrary(driver), 0) << driver.value_or("(none)");
    EXPECT_FALSE(HXPrinter::driverCode(driver));
    EXPECT_FALSE(HXPrinter::driverTitle(driver));
  }
  // The library field is read leniently: "  7abc" gives 7, skipping leading spaces and ignoring
  // trailing text. An empty library field gives 0, and an empty code field gives "" rather than
  // nothing.
  EXPECT_EQ(HXPrinter::driverLibrary(" -1 x,  7abc,y"), 7);
  EXPECT_EQ(HXPrinter::driverLibrary("x,,y"), 0);
  EXPECT_EQ(HXPrinter::driverCode("x,,"), "");
}

// Equality needs the same type and the same public id. Address and protocol are ignored, so the
// two WiFi records match but the Inet one does not.
TEST(PrinterRecordTest, EqualityIsTypeAndPublicId) {
  auto a = wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.");
  auto b = wifiPrinter("10.0.0.6:515", "_printer._tcp.");
  auto online = std::make_shared<HXPrinter>();
  online->setType(HXPrinter::kTypeInet);
  a->setPublicId("p1");
  b->setPublicId("p1");
  online->setPublicId("p1");
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_FALSE(a->isEqual(*online));

  // Without publicId a record equals only itself.
  auto anonymous = wifiPrinter("10.0.0.7:9100", "_pdl-datastream._tcp.");
  auto other = wifiPrinter("10.0.0.7:9100", "_pdl-datastream._tcp.");
  EXPECT_TRUE(anonymous->isEqual(*anonymous));
  EXPECT_FALSE(anonymous->isEqual(*other));
}

// Grouping as observed here: LPD and raw on one host group, IPP entries group only with the same
// path, and two raw ports do not group. A different host, a missing port (except against itself)
// or an Inet record never groups.
TEST(PrinterRecordTest, GroupingOfNetworkEntries) {
  auto lpd = wifiPrinter("10.0.0.5:515", "_printer._tcp.", "/queue");
  auto raw = wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.");
  auto ippA = wifiPrinter("10.0.0.5:631", "_ipp._tcp.", "/ipp/a");
  auto ippB = wifiPrinter("10.0.0.5:631", "_ipp._tcp.", "/ipp/b");
  auto ippSame = wifiPrinter("10.0.0.5:631", "_ipp._tcp.", "/ipp/a");
  auto rawNoPath = wifiPrinter("10.0.0.5:9101", "_pdl-datastream._tcp.");
  auto noPort = wifiPrinter("10.0.0.5", "_printer._tcp.");
  auto elsewhere = wifiPrinter("10.0.0.9:9100", "_printer._tcp.");
  auto online = wifiPrinter("10.0.0.5:9100", "_printer._tcp.");
  online->setType(HXPrinter::kTypeInet);

  EXPECT_TRUE(lpd->groupsWith(*raw));
  EXPECT_TRUE(ippA->groupsWith(*ippSame));
  EXPECT_FALSE(ippA->groupsWith(*ippB));
  EXPECT_FALSE(raw->groupsWith(*rawNoPath));
  EXPECT_FALSE(raw->groupsWith(*elsewhere));
  EXPECT_FALSE(noPort->groupsWith(*lpd));
  EXPECT_TRUE(noPort->groupsWith(*noPort));
  EXPECT_FALSE(online->groupsWith(*raw));
  EXPECT_FALSE(raw->groupsWith(*online));
}

// Each case is checked both ways, so groupsWith must be symmetric.
TEST(PrinterRecordTest, QueuesAndPortsOfOnePrintServerArePrintersOfTheirOwn) {
  auto queue = [](const std::string& address, const std::string& name) {
    auto printer = wifiPrinter(address, "_printer._tcp.", "/ipp");
    printer->setLpdQueue(name);
    return printer;
  };
  auto snmpRaw = wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.");
  auto bonjourRaw = wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.", "/ipp");
  struct Case {
    std::shared_ptr<HXPrinter> a, b;
    bool grouped;
    const char* what;
  } cases[] = {
      {queue("10.0.0.5:515", "qa"), queue("10.0.0.5:515", "qb"), false, "two LPD queues of one server"},
      {queue("10.0.0.5:515", "qa"), queue("10.0.0.5:515", "qa"), true, "one queue twice"},
      {wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.", "/ipp"),
       wifiPrinter("10.0.0.5:9101", "_pdl-datastream._tcp.", "/ipp"), false, "two raw ports"},
      {snmpRaw, bonjourRaw, true, "one raw port found by SNMP and by DNS-SD"},
      {queue("10.0.0.5:515", "qa"), bonjourRaw, true, "LPD and raw entries of one printer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->groupsWith(*c.b), c.grouped) << c.what;
    EXPECT_EQ(c.b->groupsWith(*c.a), c.grouped) << c.what;
  }
}

TEST(PrinterRecordTest, FoundAgainUnderAnotherIdentity) {
  auto record = [](int32_t discovery, const std::string& id, const std::string& address, const std::string& title) {
    auto printer = wifiPrinter(address, "_printer._tcp.", "/ipp");
    printer->setDiscovery(discovery);
    printer->setPublicId(id);
    printer->setTitle(title);
    return printer;
  };
  const auto bonjour = HXPrinter::kDiscoveryBonjour;
  // A stored record in the old form, and the queue found now.
  auto stored = record(bonjour, "10.0.0.5:515//ipp", "10.0.0.5:515", "Office");
  auto qa = record(bonjour, "10.0.0.5:515/qa", "10.0.0.5:515", "Office");
  qa->setLpdQueue("qa");
  qa->setFormerPublicId("10.0.0.5:515//ipp");
  // qa names the stored id as its former id, and the stored record has no queue of its own.
  EXPECT_TRUE(stored->isFoundAgainAs(*qa));
  // A stored record that kept its queue is only that queue.
  stored->setLpdQueue("qb");
  // Once the stored record carries queue "qb", it can no longer stand for "qa".
  EXPECT_FALSE(stored->isFoundAgainAs(*qa));

  // The same DNS-SD service at another port is that printer, moved; another
  // service at the same host is not.
  auto before = record(bonjour, "10.0.0.5:631/ipp/print", "10.0.0.5:631", "Lab");
  auto moved = record(bonjour, "10.0.0.5:8631/ipp/print", "10.0.0.5:8631", "Lab");
  auto neighbour = record(bonjour, "10.0.0.5:8631/ipp/print", "10.0.0.5:8631", "Lab 2");
  // Same path and title at a new port counts as a move. The neighbour differs only in title and
  // does not.
  EXPECT_TRUE(before->isFoundAgainAs(*moved));
  EXPECT_FALSE(before->isFoundAgainAs(*neighbour));

  // A printer SNMP listed first, now announcing the same port.
  auto snmp = record(HXPrinter::kDiscoverySnmp, "10.0.0.5:9100/(null)", "10.0.0.5:9100", "NPI1234");
  auto announced = record(bonjour, "10.0.0.5:9100//ipp", "10.0.0.5:9100", "Office raw");
  // An SNMP record is found again by a DNS-SD record on its port, but not the other way round.
  EXPECT_TRUE(snmp->isFoundAgainAs(*announced));
  EXPECT_FALSE(announced->isFoundAgainAs(*snmp));
}

// refreshFrom takes address, title and online state from the found record. Because the profile's
// driver differs from the found driver, it keeps the papers of the user's driver and the chosen
// paper.
TEST(PrinterRecordTest, RefreshKeepsThePapersOfTheDriverTheUserChose) {
  auto listed = wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.");
  listed->setDriver("Found,0,found");
  listed->setProfile(std::make_shared<HXProfile>());
  listed->profile()->setDriver("Chosen,1,chosen");
  auto chosenPaper = paper("chosen-a4", 2100, 2970);
  listed->setPapers({chosenPaper});
  listed->profile()->setPaper(chosenPaper);

  auto found = wifiPrinter("10.0.0.5:9101", "_pdl-datastream._tcp.");
  found->setDriver("Found,0,found");
  found->setTitle("Office");
  found->setOnline(true);
  found->setPapers({paper("found-a4", 2000, 2900)});
  listed->refreshFrom(*found);
  EXPECT_EQ(listed->address(), "10.0.0.5:9101");
  EXPECT_EQ(listed->title(), "Office");
  EXPECT_TRUE(listed->online());
  EXPECT_EQ(listed->profile()->driver(), "Chosen,1,chosen");
  ASSERT_EQ(listed->papers().size(), 1u);
  EXPECT_EQ(listed->papers()[0], chosenPaper);
  EXPECT_EQ(listed->profile()->paper(), chosenPaper);

  // A printer nobody chose anything for takes what was found.
  auto fresh = wifiPrinter("10.0.0.6:9100", "_pdl-datastream._tcp.");
  fresh->refreshFrom(*found);
  ASSERT_EQ(fresh->papers().size(), 1u);
  EXPECT_EQ(fresh->papers()[0]->serverId(), "found-a4");
}

// With no description set, a WiFi printer reports its host without the port, taken even from a
// URL. A desktop client has none.
TEST(PrinterRecordTest, DescriptionFallsBackToTheHostForWiFiPrinters) {
  auto printer = wifiPrinter("192.168.1.20:9100", "_pdl-datastream._tcp.");
  EXPECT_EQ(printer->description(), "WiFi printer at 192.168.1.20");
  printer->setDescription("Office");
  EXPECT_EQ(printer->description(), "Office");
  auto desktop = wifiPrinter("http://10.0.0.2:8080/printers", std::nullopt);
  EXPECT_EQ(desktop->description(), "WiFi printer at 10.0.0.2");
  desktop->setType(HXPrinter::kTypeDesktopClient);
  EXPECT_FALSE(desktop->description());
}

// selectedDriver uses the profile's driver whenever a profile exists, even an empty one, and the
// printer's own driver otherwise. The analytics word follows its library code: 0 gives
// "gutenprint", 2 gives "epson", other codes give "unknown", and no driver gives "None".
TEST(PrinterRecordTest, SelectedDriverPrefersTheProfile) {
  HXPrinter printer;
  printer.setDriver("Own,0,own");
  EXPECT_EQ(printer.selectedDriver(), "Own,0,own");
  EXPECT_EQ(printer.analyticsDriverLibrary(), "gutenprint");
  printer.setProfile(std::make_shared<HXProfile>());
  EXPECT_FALSE(printer.selectedDriver());
  EXPECT_EQ(printer.analyticsDriverLibrary(), "None");
  printer.profile()->setDriver("Chosen,2,chosen");
  EXPECT_EQ(printer.selectedDriver(), "Chosen,2,chosen");
  EXPECT_EQ(printer.analyticsDriverLibrary(), "epson");
  printer.profile()->setDriver("Odd,9,odd");
  EXPECT_EQ(printer.analyticsDriverLibrary(), "unknown");
}

// For Bluetooth the library word comes from the title. An unknown type or discovery code maps to
// "Unknown" or "Other".
TEST(PrinterRecordTest, AnalyticsWordsAndTechnology) {
  HXPrinter printer;
  printer.setType(HXPrinter::kTypeBluetooth);
  EXPECT_EQ(printer.analyticsDriverLibrary(), "bt-unknown");
  printer.setTitle("Able AP1300");
  EXPECT_EQ(printer.analyticsDriverLibrary(), "able");
  printer.setTitle("TSP650II");
  EXPECT_EQ(printer.analyticsDriverLibrary(), "star-micron");
  EXPECT_EQ(printer.analyticsType(), "BT");
  printer.setType(42);
  EXPECT_EQ(printer.analyticsType(), "Unknown");
  printer.setDiscovery(5);
  EXPECT_EQ(printer.analyticsDiscovery(), "WSD");
  printer.setDiscovery(9);
  EXPECT_EQ(printer.analyticsDiscovery(), "Other");

  EXPECT_EQ(printer.analyticsTransport(), "None");
  printer.setProtocol("_pdl-datastream._tcp.");
  EXPECT_EQ(printer.analyticsTransport(), "PDL_RAW");
  printer.setProtocol("SomethingNew");
  EXPECT_EQ(printer.analyticsTransport(), "SomethingNew");
  // protocolName gives a long or short label for known protocols and nothing for others.
  EXPECT_EQ(HXPrinter::protocolName("_pdl-datastream._tcp.", false), "Data Stream (recommended)");
  EXPECT_EQ(HXPrinter::protocolName("_pdl-datastream._tcp.", true), "Stream");
  EXPECT_FALSE(HXPrinter::protocolName("AIRPRINT", false));

  // technology is read from the title: 2 for this colour laser title, 1 for an inkjet title, 0
  // without a title.
  printer.setTitle("HP Color LaserJet Pro");
  EXPECT_EQ(printer.technology(), 2);
  printer.setTitle("Epson Inkjet 1");
  EXPECT_EQ(printer.technology(), 1);
  printer.setTitle(std::nullopt);
  EXPECT_EQ(printer.technology(), 0);
}

// The snapshot copies papers, bins, qualities and profile. The copied profile points at the copied
// paper and bin, so later edits to the live record do not reach it.
TEST(PrinterRecordTest, SnapshotIsIndependentOfTheLiveRecord) {
  auto printer = wifiPrinter("10.0.0.5:9100", "_pdl-datastream._tcp.");
  printer->setPapers({paper("A4", 2100, 2970), paper("Letter", 2159, 2794)});
  auto bin = std::make_shared<HXBin>();
  bin->setServerId("1");
  printer->setBins({bin});
  printer->qualities()["draft"] = "Draft";
  auto profile = std::make_shared<HXProfile>();
  profile->setPaper(printer->papers()[1]);
  profile->setBin(bin);
  profile->setCopies(3);
  printer->setProfile(profile);

  auto job = printer->snapshot();
  profile->setCopies(7);
  profile->setPaper(printer->papers()[0]);
  printer->papers()[1]->setWidth(1);
  printer->setPapers({});

  ASSERT_TRUE(job->profile());
  EXPECT_EQ(job->profile()->copies(), 3);
  ASSERT_EQ(job->papers().size(), 2u);
  EXPECT_EQ(job->profile()->paper(), job->papers()[1]);  // still one of the copied papers
  EXPECT_EQ(job->profile()->paper()->width(), 2159);
  EXPECT_EQ(job->profile()->bin(), job->bins()[0]);
  EXPECT_EQ(job->qualities().at("draft"), "Draft");
  EXPECT_EQ(job->address(), "10.0.0.5:9100");
}

// Without a paper, getPaperSize falls back to 2160 by 2790.
TEST(PrintProfileTest, NewProfileDefaults) {
  HXProfile profile;
  EXPECT_EQ(profile.margin(), 200);
  EXPECT_EQ(profile.copies(), 1);
  EXPECT_EQ(profile.fontSize(), 12);
  EXPECT_EQ(profile.photoSize(), (HXProfile::Size{1016, 1524}));
  EXPECT_EQ(profile.getPaperSize(), (HXProfile::Size{2160, 2790}));
}

// resetFromPrinter picks the printer's default paper and keeps landscape and colour where
// supported. It clears quality and bin but keeps the margin.
TEST(PrintProfileTest, ResetFromPrinterFitsTheChoicesToTheCapabilities) {
  HXPrinter printer;
  printer.setPapers({paper("A4", 2100, 2970), paper("Letter", 2159, 2794)});
  printer.setDefaultPaperId("Letter");
  printer.setHasLandscape(true);
  printer.setHasColor(true);

  HXProfile profile;
  profile.setLandscape(true);
  profile.setColor(2);
  profile.setQuality("best");
  profile.setBin(std::make_shared<HXBin>());
  profile.setMargin(50);
  profile.resetFromPrinter(printer);
  EXPECT_EQ(profile.paper(), printer.papers()[1]);
  EXPECT_TRUE(profile.landscape());
  EXPECT_EQ(profile.color(), 2);
  EXPECT_FALSE(profile.quality());
  EXPECT_FALSE(profile.bin());
  EXPECT_EQ(profile.margin(), 50);
  EXPECT_EQ(profile.getPaperSize(), (HXProfile::Size{2159, 2794}));

  // Without landscape or colour support, both choices are dropped, and colour becomes 0.
  printer.setHasLandscape(false);
  printer.setHasColor(false);
  printer.setDefaultPaperId("Tabloid");
  profile.resetFromPrinter(printer);
  EXPECT_FALSE(profile.landscape());
  EXPECT_EQ(profile.color(), 0);

  // A default the printer does not list, or none: one of its own papers,
  // the locale's where it has it, else its first; never a size it lacks.
  struct Case {
    const char* locale;
    std::optional<std::string> defaultId;
    HXPrinter::Papers papers;
    size_t chosen;
  };
  const HXPrinter::Papers office = printer.papers();
  const HXPrinter::Papers rolls = {paper("paper_id_roll1", 720, 437), paper("paper_id_roll2", 720, 811)};
  // Under en_US, Letter (index 1) wins over a default the printer lacks. Under de_DE, A4 is index
  // 0. The rolls have no locale paper, so the first one is taken.
  for (const auto& c : {Case{"en_US.UTF-8", "Tabloid", office, 1}, Case{"de_DE.UTF-8", std::nullopt, office, 0},
                        Case{"en_US.UTF-8", std::nullopt, rolls, 0}}) {
    SCOPED_TRACE(c.locale);
    // Sets LC_ALL for this case only.
    test::ScopedEnv locale("LC_ALL", c.locale);
    printer.setPapers(c.papers);
    printer.setDefaultPaperId(c.defaultId);
    profile.resetFromPrinter(printer);
    EXPECT_EQ(profile.paper(), c.papers[c.chosen]);
  }
}

// For a custom paper, the size comes from the profile's custom width and height rather than from
// the paper.
TEST(PrintProfileTest, CustomPaperUsesTheProfileSize) {
  HXProfile profile;
  auto custom = paper("Custom", 2100, 2970);
  custom->setCustom(true);
  profile.setPaper(custom);
  profile.setCustomWidth(1000);
  profile.setCustomHeight(1500);
  EXPECT_EQ(profile.getPaperSize(), (HXProfile::Size{1000, 1500}));
}

}  // namespace
}  // namespace quorlane

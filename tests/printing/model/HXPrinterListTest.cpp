/*
 * Tests for HXPrinterList. They check how adding, selecting, removing and finding a printer again
 * affect the selection, the printer's profile, the recent list, the global current printer and the
 * SELECTEDPRINTER_CHANGED notification. Each test starts from a new list after its saved file is
 * deleted, and an observer counts selection posts from zero. Driver changes are checked against a
 * fake driver library registered under code 2 and against a Star paper-table factory. Captured log
 * output confirms the messages the list writes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Globals.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "support/CapturingLogSink.h"

namespace quorlane {
namespace {

// Builds a WiFi printer that supports landscape, so tests can vary only its identity, address,
// protocol and driver. The driver string has the "title,library,code" form that HXPrinter parses.
std::shared_ptr<HXPrinter> networkPrinter(const std::string& id, const std::string& address,
                                          const std::string& protocol, const std::string& driver) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setPublicId(id);
  printer->setAddress(address);
  printer->setProtocol(protocol);
  printer->setDriver(driver);
  printer->setHasLandscape(true);
  return printer;
}

class PrinterListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deletes the saved list before the constructor runs, so no printer stored by an earlier test
    // appears in this one.
    std::filesystem::remove(HXPrinterList::path());
    list_ = std::make_unique<HXPrinterList>();
    // Counts every SELECTEDPRINTER_CHANGED post from this list, so a test can tell a real change
    // of selection from a repeated one.
    observer_ = NotificationCenter::defaultCenter().addObserver(
        "SELECTEDPRINTER_CHANGED", list_.get(), [this](const Notification&) { ++selectionPosts_; });
  }

  // Gives each test its own globals, whose currentPrinter the list sets on selection.
  ScopedGlobals globals_;
  std::unique_ptr<HXPrinterList> list_;
  // Keeps the registration for the fixture's life. It is declared after list_, so it is destroyed
  // before the list it observes.
  NotificationCenter::Observer observer_;
  int selectionPosts_ = 0;
};

// A first selection creates a profile from the printer's driver and records one recent entry.
// Selecting the same printer again posts nothing, and clearing the selection posts again.
TEST_F(PrinterListTest, SelectingGivesAProfileAndPostsOnlyOnChange) {
  auto printer = networkPrinter("p1", "10.0.0.5:9100", "_pdl-datastream._tcp.", "Model,0,model");
  list_->addPrinter(printer);
  list_->setSelectedPrinter(printer);
  EXPECT_EQ(list_->selectedPrinter(), printer);
  EXPECT_EQ(globals_.get().currentPrinter, printer);
  ASSERT_TRUE(printer->profile());
  EXPECT_EQ(printer->profile()->driver(), "Model,0,model");
  EXPECT_EQ(list_->recent().size(), 1u);
  EXPECT_EQ(selectionPosts_, 1);

  list_->setSelectedPrinter(printer);
  EXPECT_EQ(selectionPosts_, 1);

  list_->setSelectedPrinter(nullptr);
  EXPECT_FALSE(list_->selectedPrinter());
  EXPECT_FALSE(globals_.get().currentPrinter);
  EXPECT_EQ(selectionPosts_, 2);
}

// A Bluetooth printer's first profile takes its first listed paper, a margin of 0 instead of the
// HXProfile default of 200, quality "def" and no driver.
TEST_F(PrinterListTest, BluetoothPrinterFirstSelection) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeBluetooth);
  printer->setPublicId("bt");
  auto roll = std::make_shared<HXPaper>();
  printer->setPapers({roll, std::make_shared<HXPaper>()});
  list_->addPrinter(printer);
  list_->setSelectedPrinter(printer);
  ASSERT_TRUE(printer->profile());
  EXPECT_EQ(printer->profile()->paper(), roll);
  EXPECT_EQ(printer->profile()->margin(), 0);
  EXPECT_EQ(printer->profile()->quality(), "def");
  EXPECT_FALSE(printer->profile()->driver());
}

// Adding a record equal to a listed one returns the listed object and updates it in place.
// Position, profile and selection stay as they were.
TEST_F(PrinterListTest, FindingAListedPrinterAgainRefreshesItInPlace) {
  auto first = networkPrinter("p1", "10.0.0.5:9100", "_pdl-datastream._tcp.", "D,0,d");
  auto other = networkPrinter("p2", "10.0.0.6:9100", "_pdl-datastream._tcp.", "D,0,d");
  list_->addPrinter(first);
  list_->addPrinter(other);
  list_->setSelectedPrinter(first);
  const auto profile = first->profile();
  ASSERT_EQ(selectionPosts_, 1);

  auto rediscovered = networkPrinter("p1", "10.0.0.5:9100", "_pdl-datastream._tcp.", "D,0,d");
  rediscovered->setTitle("Office");
  rediscovered->setOnline(true);
  EXPECT_EQ(list_->addPrinter(rediscovered), first);
  ASSERT_EQ(list_->printers().size(), 2u);
  EXPECT_EQ(list_->printers()[0], first);
  EXPECT_EQ(first->title(), "Office");
  EXPECT_TRUE(first->online());
  EXPECT_EQ(first->profile(), profile);
  EXPECT_EQ(list_->selectedPrinter(), first);
  EXPECT_EQ(globals_.get().currentPrinter, first);
  // The count stays at 1 because the refresh changes no selection.
  EXPECT_EQ(selectionPosts_, 1) << "finding the chosen printer again is no new choice";

  // A member without profile stays without one.
  auto withProfile = networkPrinter("p2", "10.0.0.6:9100", "_pdl-datastream._tcp.", "D,0,d");
  // The incoming record's profile is not adopted by the listed entry.
  withProfile->setProfile(std::make_shared<HXProfile>());
  EXPECT_EQ(list_->addPrinter(withProfile), other);
  EXPECT_FALSE(other->profile());
  // Only "p1" was ever selected, so the recent list still holds one entry.
  EXPECT_EQ(list_->recent().size(), 1u);
}

// Without a public id a record equals only itself, so adding the same object twice keeps one
// entry. Removing the selected record also clears the selection.
TEST_F(PrinterListTest, RecordsWithoutPublicIdAreNotAddedTwice) {
  auto anonymous = networkPrinter("", "10.0.0.5:9100", "_pdl-datastream._tcp.", "D,0,d");
  anonymous->setPublicId(std::nullopt);
  list_->addPrinter(anonymous);
  list_->addPrinter(anonymous);
  EXPECT_EQ(list_->printers().size(), 1u);
  list_->setSelectedPrinter(anonymous);
  list_->removePrinter(anonymous);
  EXPECT_TRUE(list_->printers().empty());
  EXPECT_FALSE(list_->selectedPrinter());
}

TEST_F(PrinterListTest, SelectingAnotherEntryOfTheSamePrinterMovesTheProfile) {
  auto raw = networkPrinter("raw", "10.0.0.5:9100", "_pdl-datastream._tcp.", "D,0,d");
  auto lpd = networkPrinter("lpd", "10.0.0.5:515", "_printer._tcp.", "D,0,d");
  list_->addPrinter(raw);
  list_->addPrinter(lpd);
  list_->setSelectedPrinter(raw);
  raw->profile()->setCopies(4);
  const auto profile = raw->profile();

  list_->setSelectedPrinter(lpd);
  EXPECT_EQ(lpd->profile(), profile);
  EXPECT_FALSE(raw->profile());

  // Different drivers: the old entry loses its profile, the new one starts afresh.
  lpd->setDriver("Other,1,other");
  list_->setSelectedPrinter(raw);
  EXPECT_FALSE(lpd->profile());
  ASSERT_TRUE(raw->profile());
  EXPECT_NE(raw->profile(), profile);
  // The replacement profile is built anew, so copies is back to the default of 1 rather than the 4
  // set earlier.
  EXPECT_EQ(raw->profile()->copies(), 1);
}

// removeRecent on the selected printer clears the selection and its profile but keeps it in
// printers. removeAllInetPrinters drops both Inet entries, the selected one included, and clears
// the selection.
TEST_F(PrinterListTest, RemovingRecentAndPrintersAndOnlineServicePrinters) {
  auto wifi = networkPrinter("w", "10.0.0.5:9100", "_pdl-datastream._tcp.", "D,0,d");
  auto inetA = std::make_shared<HXPrinter>();
  inetA->setType(HXPrinter::kTypeInet);
  inetA->setPublicId("a");
  auto inetB = std::make_shared<HXPrinter>();
  inetB->setType(HXPrinter::kTypeInet);
  inetB->setPublicId("b");
  // The Inet records sit on both sides of the WiFi one, so removal must take entries from either
  // end while keeping wifi.
  for (const auto& p : {inetA, wifi, inetB}) list_->addPrinter(p);

  list_->setSelectedPrinter(wifi);
  list_->removeRecent(wifi);
  EXPECT_FALSE(list_->selectedPrinter());
  EXPECT_FALSE(wifi->profile());
  EXPECT_EQ(list_->printers().size(), 3u);
  EXPECT_TRUE(list_->recent().empty());

  list_->setSelectedPrinter(inetB);
  list_->removeAllInetPrinters();
  ASSERT_EQ(list_->printers().size(), 1u);
  EXPECT_EQ(list_->printers()[0], wifi);
  EXPECT_FALSE(list_->selectedPrinter());

  list_->removePrinter(wifi);
  EXPECT_TRUE(list_->printers().empty());
}

// Reports one A4 paper, A4 as the default, no colour, and success. This lets a test see which
// capabilities a driver change applies.
class FakeLibrary : public HXDriverLibrary {
 public:
  bool setDriverDetails(HXPrinter& printer) override {
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId("A4");
    printer.setPapers({paper});
    printer.setDefaultPaperId("A4");
    printer.setHasColor(false);
    return true;
  }
};

TEST_F(PrinterListTest, ChangingTheDriverRefitsThePrinter) {
  auto fake = std::make_shared<FakeLibrary>();
  // Registered under library code 2, the middle field of "Chosen,2,chosen".
  HXDriverLibrary::registerLibrary(2, fake);
  auto printer = networkPrinter("p", "10.0.0.5:9100", "_pdl-datastream._tcp.", "Own,0,own");
  printer->setHasColor(true);
  list_->addPrinter(printer);
  list_->setSelectedPrinter(printer);
  // Colour 2 is set so the refit to a colourless driver can be seen dropping it to 0.
  printer->profile()->setColor(2);

  list_->setSelectedPrinterDriver("Chosen,2,chosen");
  EXPECT_EQ(printer->profile()->driver(), "Chosen,2,chosen");
  ASSERT_TRUE(printer->profile()->paper());
  EXPECT_EQ(printer->profile()->paper()->serverId(), "A4");
  EXPECT_EQ(printer->profile()->color(), 0);

  // A stored driver whose library does not exist leaves the capabilities alone.
  auto sink = test::CapturingLogSink::install();
  // Library 7 is not registered. The driver is still stored in the profile, and the papers stay as
  // the single A4 from the previous refit.
  list_->setSelectedPrinterDriver("Lost,7,lost");
  EXPECT_EQ(printer->profile()->driver(), "Lost,7,lost");
  EXPECT_EQ(printer->papers().size(), 1u);
  // With no driver given, the profile falls back to the printer's own "Own,0,own".
  list_->setSelectedPrinterDriver(std::nullopt);
  EXPECT_EQ(printer->profile()->driver(), "Own,0,own");
  EXPECT_TRUE(sink->contains("Incorrect driver library code"));

  auto online = std::make_shared<HXPrinter>();
  online->setType(HXPrinter::kTypeInet);
  online->setPublicId("o");
  list_->addPrinter(online);
  list_->setSelectedPrinter(online);
  // The change is refused on an Inet printer and logged, so the profile keeps no driver.
  list_->setSelectedPrinterDriver("Chosen,2,chosen");
  EXPECT_FALSE(online->profile()->driver());
  EXPECT_TRUE(sink->contains("Attempting to change driver on non-wifi printer"));
  // Sinks belong to the shared Logger, so they are removed to keep capture out of later tests.
  Logger::shared().removeAllSinks();
}

// A printer with protocol "StarPrint" gets its papers from the factory's table when reported. The
// analytics line reads MANUAL discovery, library "unknown" for code 9, transport STARPRINT and
// type WIFI.
TEST_F(PrinterListTest, ReportingFillsStarPapersAndLogsTheSelection) {
  auto starTable = std::make_shared<FakeLibrary>();
  // The lambda captures starTable by reference, and starTable lives until the test ends.
  list_->setStarPrintFactory([&] { return starTable; });
  auto star = networkPrinter("star", "10.0.0.8:9100", "StarPrint", "Star,9,star");
  star->setDiscovery(HXPrinter::kDiscoveryManual);
  list_->addPrinter(star);
  list_->setSelectedPrinter(star);
  auto sink = test::CapturingLogSink::install();
  list_->reportSelectedPrinter();
  ASSERT_EQ(star->papers().size(), 1u);
  EXPECT_EQ(star->papers()[0]->serverId(), "A4");
  EXPECT_TRUE(sink->contains(
      "Analytics event: printers params: {discovery = MANUAL, driver_library = unknown, transport = STARPRINT, "
      "type = WIFI}"));

  // A driver change on a Star printer asks the paper table, not the registry.
  star->setPapers({});
  // Resetting the driver refills the emptied papers from the Star table, with no registry lookup
  // error logged.
  list_->setSelectedPrinterDriver(std::nullopt);
  EXPECT_EQ(star->papers().size(), 1u);
  EXPECT_FALSE(sink->contains("Incorrect driver library code"));
  Logger::shared().removeAllSinks();
}

// With no printer selected, reporting writes no log line at all.
TEST_F(PrinterListTest, ReportingWithNothingSelectedDoesNothing) {
  auto sink = test::CapturingLogSink::install();
  list_->reportSelectedPrinter();
  EXPECT_TRUE(sink->texts().empty());
  Logger::shared().removeAllSinks();
}

}  // namespace
}  // namespace quorlane

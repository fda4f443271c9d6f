/*
 * Tests that HXPrinterList saves its printers to an archive file and reads them back in a later
 * run. The selected printer's id is stored separately in Settings. Each test writes through one
 * HXPrinterList, then builds a fresh ScopedGlobals and a new Settings over the same files to stand
 * for a restart, and reads with a second list. Tests also check which fields are left out, when a
 * file is actually rewritten, and that the archive format is readable by Python's plistlib in both
 * directions. They also cover a damaged archive, which is moved aside with an alert, and a failed
 * save, which is logged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"
#include "app/RecordingAlerts.h"
#include "core/util/Utils.h"
#include "platform/foundation/RunLoop.h"
#include "support/CapturingLogSink.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// A two-printer archive written by plistlib, used both as a loadable input and, cut in half, as a
// damaged one.
const fs::path kFixture = fs::path(test::sourceDir()) / "tests/printing/model/fixtures/printers_v11.archive";

// The archive's root as plistlib reads it, through the archive layer's own
// independent checker.
nlohmann::json readWithPlistlib(const fs::path& file) {
  // The checker prints the archive's root as JSON on stdout; the single quotes keep paths with
  // spaces as one argument.
  const std::string command = std::string("python3 ") + test::sourceDir() +
                              "/tests/platform/foundation/archive/keyed_archive_check.py read '" + file.string() + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // A null JSON value makes the callers' is_array assertion fail instead of crashing.
  if (!pipe) return nullptr;
  char buffer[4096];
  // Reads until EOF in 4 KiB chunks, so output of any length is kept whole.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // A nonzero exit fails the test but still returns whatever was printed, so the dump in the
  // caller's message shows it.
  EXPECT_EQ(pclose(pipe), 0) << command;
  // With exceptions turned off, bad output parses to a discarded value rather than throwing, and
  // the caller's checks then fail.
  return nlohmann::json::parse(out, nullptr, false);
}

// A Wi-Fi printer with every field set, including live state (online, papers, qualities), so tests
// can show what the archive keeps and what it drops.
std::shared_ptr<HXPrinter> officePrinter() {
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setPublicId("office");
  printer->setTitle("Office Laser");
  printer->setAddress("10.0.0.5:631");
  printer->setProtocol("_ipp._tcp.");
  printer->setResourcePath("/ipp/print");
  printer->setDriver("Office Laser,1,HP LaserJet");
  printer->setDiscovery(HXPrinter::kDiscoveryBonjour);
  printer->setDpi(600);
  printer->setHasLandscape(true);
  printer->setOnline(true);
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId("Custom");
  paper->setTitle("Custom size");
  paper->setWidth(1000);
  paper->setHeight(2000);
  paper->setDisplayWidth(1010);
  paper->setDisplayHeight(2020);
  paper->setCustom(true);
  printer->setPapers({paper});
  printer->setDefaultPaperId("Custom");
  // A quality entry that the restart test expects to be gone after reloading.
  printer->qualities()["1"] = "Draft";
  return printer;
}

// The files moved aside next to the archive.
std::vector<fs::path> movedAside() {
  std::vector<fs::path> found;
  std::error_code ec;
  // The error_code overload yields no entries when the documents folder does not exist yet,
  // instead of throwing.
  for (const auto& entry : fs::directory_iterator(Paths::documents(), ec)) {
    if (entry.path().filename().string().starts_with("printers_v11.archive.bad")) found.push_back(entry.path());
  }
  return found;
}

class PrintersArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with no archive, no settings and no moved-aside copies, so nothing leaks in
    // from an earlier test.
    fs::remove(HXPrinterList::path());
    fs::remove(Settings::path());
    for (const auto& file : movedAside()) fs::remove(file);
    // Replaces the process-wide Settings so it reads the now-absent file rather than state cached
    // by an earlier test.
    globals_.get().settings = std::make_shared<Settings>();
  }
  // A new run: fresh process-wide references over the same files.
  static void restart(ScopedGlobals& globals) { globals.get().settings = std::make_shared<Settings>(); }

  // Holds this run's process-wide state; a second ScopedGlobals in a test stands for a later run.
  ScopedGlobals globals_;
};

TEST_F(PrintersArchiveTest, RecentPrintersSurviveARestart) {
  {
    HXPrinterList list;
    auto printer = officePrinter();
    auto other = std::make_shared<HXPrinter>();
    other->setType(HXPrinter::kTypeInet);
    other->setPublicId("never-selected");
    list.addPrinter(printer);
    list.addPrinter(other);
    list.setSelectedPrinter(printer);
    // The fractional sizes come back truncated as {1016, 1524}.
    printer->profile()->setPhotoSize({1016.7, 1524.2});
    printer->profile()->setColor(2);
    printer->profile()->setWebZoom(1.25f);
    list.commitChanges();
  }
  struct stat info {};
  // The archive must exist, be readable and writable by its owner only, and leave no .tmp file
  // behind after the write.
  ASSERT_EQ(::stat(HXPrinterList::path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(fs::path(HXPrinterList::path()).concat(".tmp")));

  ScopedGlobals second;
  restart(second);
  int posts = 0;
  // Counts selection notifications: restoring the stored selection must post exactly one.
  auto observer = NotificationCenter::defaultCenter().addObserver("SELECTEDPRINTER_CHANGED", nullptr,
                                                                  [&](const Notification&) { ++posts; });
  HXPrinterList list;
  // The printer that is dropped is the one that was never selected.
  ASSERT_EQ(list.printers().size(), 1u);  // only printers with a profile are kept
  const auto& printer = list.printers()[0];
  EXPECT_EQ(list.selectedPrinter(), printer);
  // Restoring the selection also sets the global current printer.
  EXPECT_EQ(second.get().currentPrinter, printer);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(printer->publicId(), "office");
  EXPECT_EQ(printer->address(), "10.0.0.5:631");
  EXPECT_EQ(printer->driver(), "Office Laser,1,HP LaserJet");
  EXPECT_EQ(printer->dpi(), 600);
  EXPECT_EQ(printer->discovery(), HXPrinter::kDiscoveryBonjour);
  // Online state, papers and qualities are not archived, so a reloaded printer starts offline with
  // none.
  EXPECT_FALSE(printer->online());
  EXPECT_TRUE(printer->papers().empty());
  EXPECT_TRUE(printer->qualities().empty());
  ASSERT_TRUE(printer->profile());
  const auto& profile = *printer->profile();
  EXPECT_EQ(profile.photoSize(), (HXProfile::Size{1016, 1524}));
  EXPECT_EQ(profile.color(), 2);
  EXPECT_FLOAT_EQ(profile.webZoom(), 1.25f);
  EXPECT_EQ(profile.driver(), "Office Laser,1,HP LaserJet");
  ASSERT_TRUE(profile.paper());
  EXPECT_EQ(profile.paper()->displayWidth(), 1010);
  EXPECT_EQ(profile.paper()->height(), 2000);
  EXPECT_TRUE(profile.paper()->custom());
  // This is not the stored custom paper's width and height.
  EXPECT_EQ(profile.getPaperSize(), (HXProfile::Size{2160, 2790}));
}

TEST_F(PrintersArchiveTest, AnLpdPrinterKeepsTheQueueItAnnounced) {
  {
    HXPrinterList list;
    auto printer = officePrinter();
    printer->setAddress("10.0.0.5:515");
    printer->setProtocol("_printer._tcp.");
    printer->setResourcePath("/ipp");
    printer->setLpdQueue("lp1");
    list.addPrinter(printer);
    // No commitChanges here: adding and selecting alone write the archive, which the restart below
    // reads.
    list.setSelectedPrinter(printer);
  }
  ScopedGlobals second;
  restart(second);
  HXPrinterList list;
  ASSERT_EQ(list.printers().size(), 1u);
  EXPECT_EQ(list.printers()[0]->lpdQueue(), "lp1");
  EXPECT_EQ(list.printers()[0]->resourcePath(), "/ipp");
}

// Each write waits for the disk, so a launch that only restores the stored
// selection leaves both files as they are; a real change still writes.
TEST_F(PrintersArchiveTest, AStoredPrinterOfTheOldFormStaysTheFirstQueueFoundWithIt) {
  // Earlier versions gave every queue of an LPD server one identity.
  const std::string oldId = "10.0.0.5:515//ipp";
  {
    HXPrinterList list;
    auto stored = officePrinter();
    stored->setPublicId(oldId);
    stored->setProtocol("_printer._tcp.");
    stored->setAddress("10.0.0.5:515");
    // No queue marks the stored record as the old form whose id covers every queue.
    stored->setLpdQueue(std::nullopt);
    list.addPrinter(stored);
    list.setSelectedPrinter(stored);
    stored->profile()->setCopies(3);
    list.commitChanges();
  }
  // Builds one queue of the same server, carrying the old id as its former public id.
  const auto queue = [&](const std::string& name) {
    auto printer = officePrinter();
    printer->setPublicId("10.0.0.5:515/" + name);
    printer->setFormerPublicId(oldId);
    printer->setProtocol("_printer._tcp.");
    printer->setAddress("10.0.0.5:515");
    printer->setLpdQueue(name);
    return printer;
  };
  {
    ScopedGlobals second;
    restart(second);
    HXPrinterList list;
    ASSERT_EQ(list.printers().size(), 1u);
    const auto stored = list.printers()[0];
    // The first queue whose former id matches takes over the stored record, which adopts the
    // queue's new id and keeps its profile.
    EXPECT_EQ(list.addPrinter(queue("qa")), stored);
    auto qb = queue("qb");
    // The stored record now has the first queue's id, so the second queue is added as a record of
    // its own.
    EXPECT_EQ(list.addPrinter(qb), qb);
    EXPECT_EQ(list.printers().size(), 2u);
    EXPECT_EQ(list.selectedPrinter(), stored);
    EXPECT_EQ(stored->publicId(), "10.0.0.5:515/qa");
    EXPECT_EQ(stored->profile()->copies(), 3);
    EXPECT_EQ(second.get().settings->selectedPrinterId(), "10.0.0.5:515/qa");
  }
  ScopedGlobals third;
  restart(third);
  HXPrinterList list;
  // The second queue, never selected, is not kept after the restart.
  ASSERT_EQ(list.printers().size(), 1u);
  EXPECT_EQ(list.selectedPrinter(), list.printers()[0]);
  EXPECT_EQ(list.printers()[0]->lpdQueue(), "qa");
  EXPECT_EQ(list.printers()[0]->profile()->copies(), 3);
}

TEST_F(PrintersArchiveTest, RestoringTheSelectionAtLaunchWritesNothing) {
  {
    HXPrinterList list;
    auto printer = officePrinter();
    list.addPrinter(printer);
    list.setSelectedPrinter(printer);
  }
  // Every write replaces the file, so its inode tells whether it was written.
  auto inode = [](const fs::path& path) {
    struct stat info {};
    // 0 stands for a missing file.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  const ino_t printers = inode(HXPrinterList::path());
  const ino_t settings = inode(Settings::path());
  ASSERT_NE(printers, 0u);
  ASSERT_NE(settings, 0u);

  ScopedGlobals second;
  restart(second);
  HXPrinterList list;
  ASSERT_TRUE(list.selectedPrinter());
  // Nothing changed since loading, so neither file may be replaced.
  list.commitChanges();
  EXPECT_EQ(inode(HXPrinterList::path()), printers);
  EXPECT_EQ(inode(Settings::path()), settings);
  // Files removed behind the program's back are written again, unchanged or not.
  fs::remove(HXPrinterList::path());
  fs::remove(Settings::path());
  list.commitChanges();
  // Setting the same id again must still recreate the removed settings file.
  second.get().settings->setSelectedPrinterId(list.selectedPrinter()->publicId());
  EXPECT_TRUE(fs::exists(HXPrinterList::path()));
  EXPECT_TRUE(fs::exists(Settings::path()));

  const ino_t printersAgain = inode(HXPrinterList::path());
  const ino_t settingsAgain = inode(Settings::path());
  list.selectedPrinter()->profile()->setColor(2);
  list.commitChanges();
  // Clearing the selection changes the stored id, so Settings is written; the reread below expects
  // no selection.
  list.setSelectedPrinter(nullptr);
  EXPECT_NE(inode(HXPrinterList::path()), printersAgain);
  EXPECT_NE(inode(Settings::path()), settingsAgain);
  ScopedGlobals third;
  restart(third);
  HXPrinterList reread;
  EXPECT_FALSE(reread.selectedPrinter());
  ASSERT_EQ(reread.printers().size(), 1u);
  EXPECT_EQ(reread.printers()[0]->profile()->color(), 2);
}

TEST_F(PrintersArchiveTest, TheLastRecordWithTheStoredIdIsSelectedAfterARestart) {
  {
    HXPrinterList list;
    auto wifi = officePrinter();
    auto online = std::make_shared<HXPrinter>();
    online->setType(HXPrinter::kTypeInet);
    online->setPublicId("office");
    list.addPrinter(wifi);
    list.addPrinter(online);
    list.setSelectedPrinter(wifi);
    // Both records share the id "office", so after the restart the later record matching it, the
    // Internet printer, is selected.
    list.setSelectedPrinter(online);
  }
  ScopedGlobals second;
  restart(second);
  HXPrinterList list;
  ASSERT_EQ(list.printers().size(), 2u);
  EXPECT_EQ(list.selectedPrinter(), list.printers()[1]);
  EXPECT_EQ(list.selectedPrinter()->type(), HXPrinter::kTypeInet);
}

TEST_F(PrintersArchiveTest, SelectingNothingForgetsTheStoredId) {
  HXPrinterList list;
  auto printer = officePrinter();
  list.addPrinter(printer);
  list.setSelectedPrinter(printer);
  EXPECT_EQ(globals_.get().settings->selectedPrinterId(), "office");
  list.setSelectedPrinter(nullptr);
  // The stored id becomes empty, not a stale value; the printer itself stays in the list.
  EXPECT_FALSE(globals_.get().settings->selectedPrinterId());

  ScopedGlobals second;
  restart(second);
  HXPrinterList restored;
  EXPECT_EQ(restored.printers().size(), 1u);
  EXPECT_FALSE(restored.selectedPrinter());
}

TEST_F(PrintersArchiveTest, OurArchiveReadsBackWithPlistlib) {
  HXPrinterList list;
  auto printer = officePrinter();
  list.addPrinter(printer);
  list.setSelectedPrinter(printer);

  auto root = readWithPlistlib(HXPrinterList::path());
  ASSERT_TRUE(root.is_array()) << root.dump();
  ASSERT_EQ(root.size(), 1u);
  const auto& record = root[0];
  EXPECT_EQ(record["$class"], "Printer");
  EXPECT_EQ(record["publicId"], "office");
  // The Wi-Fi type is archived as 1.
  EXPECT_EQ(record["type"], 1);
  EXPECT_EQ(record["hasLandscape"], true);
  EXPECT_FALSE(record.contains("description"));  // none is left out
  // Live state is not written, matching what the restart test sees after reloading.
  EXPECT_FALSE(record.contains("online"));
  EXPECT_FALSE(record.contains("papers"));
  const auto& profile = record["profile"];
  EXPECT_EQ(profile["$class"], "Profile");
  EXPECT_EQ(profile["paper"]["$class"], "Paper");
  EXPECT_EQ(profile["paper"]["displayWidth"], 1010);
  EXPECT_EQ(profile["margin"], 200);
  // Unset quality and bin are left out rather than archived as empty values.
  EXPECT_FALSE(profile.contains("quality"));
  EXPECT_FALSE(profile.contains("bin"));
}

TEST_F(PrintersArchiveTest, AnArchiveWrittenByPlistlibLoads) {
  // ensureDirectory returns no error on success; the documents folder has to exist before the
  // fixture is copied in.
  ASSERT_TRUE(Paths::ensureDirectory(Paths::documents()) == std::nullopt);
  fs::copy_file(kFixture, HXPrinterList::path(), fs::copy_options::overwrite_existing);
  HXPrinterList list;
  ASSERT_EQ(list.printers().size(), 2u);

  const auto& office = list.printers()[0];
  EXPECT_EQ(office->title(), "Office Laser");
  EXPECT_EQ(office->description(), "Second floor");
  EXPECT_EQ(office->host(), "office.local");
  EXPECT_EQ(office->model(), "LaserJet");
  EXPECT_EQ(office->resourcePath(), "/ipp/print");
  EXPECT_FALSE(office->lpdQueue());
  EXPECT_FALSE(office->hasColor());
  const auto& profile = *office->profile();
  EXPECT_EQ(profile.copies(), 1);  // archived as 0
  EXPECT_FALSE(profile.encryptIfPossible());
  EXPECT_TRUE(profile.landscape());
  EXPECT_EQ(profile.color(), 2);
  EXPECT_EQ(profile.margin(), 50);
  EXPECT_EQ(profile.fontSize(), 14);
  EXPECT_EQ(profile.quality(), "best");
  EXPECT_FLOAT_EQ(profile.webZoom(), 1.5f);
  ASSERT_TRUE(profile.paper() && profile.bin());
  EXPECT_EQ(profile.paper()->serverId(), "A4");
  EXPECT_EQ(profile.paper()->width(), 2100);
  EXPECT_EQ(profile.bin()->title(), "Tray 2");

  const auto& service = list.printers()[1];
  EXPECT_EQ(service->type(), HXPrinter::kTypeInet);
  EXPECT_TRUE(service->profile()->encryptIfPossible());
  EXPECT_EQ(service->profile()->copies(), 2);
  EXPECT_FALSE(service->profile()->paper());
  // A profile without a photo size reads back as zero by zero.
  EXPECT_EQ(service->profile()->photoSize(), (HXProfile::Size{0, 0}));
}

TEST_F(PrintersArchiveTest, AnUnreadableArchiveIsMovedAsideNotOverwritten) {
  ASSERT_TRUE(Paths::ensureDirectory(Paths::documents()) == std::nullopt);
  auto fixture = test::readFile(kFixture);
  // The first half of a valid archive, which cannot be parsed.
  const std::string damaged = fixture.substr(0, fixture.size() / 2);
  test::writeFile(HXPrinterList::path(), damaged);
  auto sink = test::CapturingLogSink::install();
  auto alerts = std::make_shared<test::RecordingAlerts>();
  Utils::setAlertDisplay(alerts);

  HXPrinterList list;
  // The alert is shown only once pending main run-loop work has run.
  RunLoop::main().runPending();
  EXPECT_TRUE(list.printers().empty());
  EXPECT_FALSE(list.selectedPrinter());
  auto aside = movedAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(test::readFile(aside[0]), damaged);
  // The user is told once why Recent printers is empty, and where the file is.
  ASSERT_EQ(alerts->messages.size(), 1u);
  EXPECT_NE(alerts->messages[0].find(aside[0].string()), std::string::npos) << alerts->messages[0];

  auto printer = officePrinter();
  list.addPrinter(printer);
  list.setSelectedPrinter(printer);
  // Later saves write a fresh archive and leave the moved-aside copy untouched.
  EXPECT_EQ(movedAside(), aside);
  EXPECT_EQ(test::readFile(aside[0]), damaged);
  EXPECT_TRUE(fs::exists(HXPrinterList::path()));
  // The next start reads the new file and says nothing.
  HXPrinterList next;
  RunLoop::main().runPending();
  EXPECT_EQ(next.printers().size(), 1u);
  EXPECT_EQ(alerts->messages.size(), 1u);
  // The alert display and log sinks are process-wide, so they are reset before later tests run.
  Utils::setAlertDisplay(nullptr);
  Logger::shared().removeAllSinks();
}

TEST_F(PrintersArchiveTest, AFailedWriteIsReportedAndKeepsTheList) {
  test::TempDir dir;
  test::writeFile(dir / "file", "not a folder");
  // The documents folder is set beneath a regular file, so it cannot be created and every save
  // fails.
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (dir / "file" / "Documents").string());
  auto sink = test::CapturingLogSink::install();

  HXPrinterList list;
  auto printer = officePrinter();
  list.addPrinter(printer);
  list.setSelectedPrinter(printer);
  EXPECT_TRUE(sink->contains("Failed to save configuration"));
  EXPECT_EQ(list.printers().size(), 1u);
  // The in-memory list and the selected printer's profile are unaffected by the failed save.
  EXPECT_TRUE(printer->profile());
  Logger::shared().removeAllSinks();
}

}  // namespace
}  // namespace quorlane

// Whole runs printing to a network Star printer stand-in, its pages read
// back: Print tapped while the stored printer is still being looked at (it
// answers its status question late) prints the document tapped, every page
// of it, and a document handed to the running window meanwhile shows once
// the job's status has said how it ended; it never prints by itself. The
// paper is one of the printer's own rolls, and a roll prints at its length.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/StoredPrinterRun.h"
#include "integration/support/WallClockWait.h"
#include "printing/model/HXProfile.h"
#include "printing/drivers/StarPrint.h"
#include "printing/model/HXPrinterList.h"
#include "support/FakeStarPrinter.h"
#include "support/SourceTree.h"
#include "support/StarRasterReader.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What an earlier run left: the 80-mm Star printer at 127.0.0.1, selected,
// with the roll `paper` chosen (0-based; none: as it was added).
bool storeStarPrinter(std::optional<size_t> paper = std::nullopt) {
  ScopedGlobals scope;
  scope.get().settings = std::make_shared<Settings>();
  auto list = std::make_shared<HXPrinterList>();
  scope.get().printerList = list;
  auto printer = DiscoveredPrinterRecords::typedAddressStarPrinter("127.0.0.1", "SM-T300");
  if (!StarPrint().setDriverDetails(*printer)) return false;
  list->addPrinter(printer);
  list->setSelectedPrinter(printer);
  if (paper) printer->profile()->setPaper(printer->papers().at(*paper));
  list->commitChanges();
  return true;
}

class StarPrinterRun : public ::testing::Test {
 protected:
  test::TempDir run{"star-run"};
  test::FakeStarPrinter star;
  test::ScopedEnv settings[5] = {
      {"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()},
      {"QUORLANE_DISCOVERY_QUIET", "1"},
      {"QUORLANE_SNMP_BROADCAST", "127.0.0.1"},
      {"QUORLANE_STAR_PORT", std::to_string(star.port())},
      // A held status answer waits for the test, however long the steps
      // before its release take on a busy machine.
      {"QUORLANE_STAR_WAIT_SECONDS", "600"},
  };
};

// The roll the screen names is the paper of the job, at its length: 8 dot
// lines a millimetre, the last band of 24 lines filled up.
TEST_F(StarPrinterRun, TheJobIsTheRollTheScreenNamesAtItsLength) {
  struct Case {
    std::optional<size_t> paper;
    const char* named;
    double millimetres;
  };
  for (const auto& c : {Case{std::nullopt, "3x2 inch (80mm x 50mm)", 43.7}, Case{1, "3x3 inch (80mm x 80mm)", 81.1},
                        Case{3, "3x7 inch (80mm x 180mm)", 177.8}}) {
    SCOPED_TRACE(c.named);
    star.setFirmwareAnswer("SM-T300 Ver1.0");
    std::filesystem::remove_all(run.path() / "Documents");
    ASSERT_TRUE(storeStarPrinter(c.paper));
    const auto before = star.data().size();
    const auto one = run.path() / "one.pdf";
    ASSERT_TRUE(test::writeBarsPdf(one, 1));
    std::string log;
    ASSERT_EQ(test::runScript(run, one,
                              std::string("await \"Selected: 1 / 1\" 60\nexpect \"") + c.named +
                                  "\"\nexpect-no \"Letter\"\ntap \"Print\"\nawait \"Printing complete\" 120\n",
                              log),
              0)
        << log;
    const auto data = star.data();
    auto job = test::readStarRaster(std::vector<uint8_t>(data.begin() + ptrdiff_t(before), data.end()));
    EXPECT_EQ(job.error, "");
    ASSERT_EQ(job.pages.size(), 1u);
    const double expected = c.millimetres * 8;
    EXPECT_GE(double(job.pages[0].lines), expected - 8);
    EXPECT_LE(double(job.pages[0].lines), expected + 24 + 8);
    EXPECT_GT(job.pages[0].inked, 0);
  }
}

TEST_F(StarPrinterRun, PrintDuringTheCheckPrintsTheTappedDocumentAndOneOpenedMeanwhileShowsAfterwards) {
  star.setFirmwareAnswer("SM-T300 Ver1.0");
  star.hold();
  ASSERT_TRUE(storeStarPrinter());
  const auto three = run.path() / "three.pdf";
  const auto one = run.path() / "one.pdf";
  ASSERT_TRUE(test::writeBarsPdf(three, 3));
  ASSERT_TRUE(test::writeBarsPdf(one, 1));

  auto app = test::startScript(run, three,
                               "await \"Selected: 3 / 3\" 60\n"
                               "tap \"Print\"\n"
                               "expect \"Checking the printer...\"\n"
                               "dump\n"
                               "await \"Printing complete\" 120\n"
                               "wait 3\n"
                               "await \"Selected: 1 / 1\" 30\n"
                               "expect-no \"Selected: 3 / 3\"\n");
  const auto log = run.path() / "quorlane.log";
  // Print waits for the check, held at the Star status question.
  ASSERT_TRUE(test::scriptReachedDump(log, 90s)) << test::readFile(log);
  test::ChildProcess hand({test::binaryDir() + "/bin/quorlane", one.string()}, run.path() / "hand.log");
  EXPECT_EQ(hand.wait(60s), 0) << test::readFile(run.path() / "hand.log");
  // Long enough for the handed PDF to be read while the check is held.
  std::this_thread::sleep_for(3s);
  star.release();
  EXPECT_EQ(app->wait(180s), 0) << test::readFile(log);

  auto job = test::readStarRaster(star.data());
  EXPECT_EQ(job.error, "");
  ASSERT_EQ(job.pages.size(), 3u) << "the three pages tapped, and nothing else";
  for (const auto& page : job.pages) EXPECT_GT(page.inked, 0);
}

}  // namespace
}  // namespace quorlane

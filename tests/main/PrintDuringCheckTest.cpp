// Print tapped while the stored printer is still being looked at (a Star
// printer answers its status question late): the document tapped is the one
// that prints, every page of it, and a document handed to the running window
// meanwhile shows once the job's status has said how it ended; it never
// prints by itself.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/WallClockWait.h"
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

// What an earlier run left: the Star printer at 127.0.0.1, selected.
bool storeStarPrinter() {
  ScopedGlobals scope;
  scope.get().settings = std::make_shared<Settings>();
  auto list = std::make_shared<HXPrinterList>();
  scope.get().printerList = list;
  auto printer = DiscoveredPrinterRecords::typedAddressStarPrinter("127.0.0.1", "SM-T300");
  if (!StarPrint().setDriverDetails(*printer)) return false;
  list->addPrinter(printer);
  list->setSelectedPrinter(printer);
  list->commitChanges();
  return true;
}

TEST(PrintDuringCheck, TheTappedDocumentPrintsAndOneOpenedMeanwhileShowsAfterwards) {
  test::TempDir run("print-during-check");
  test::FakeStarPrinter star;
  star.setFirmwareAnswer("SM-T300 Ver1.0");
  star.hold();
  test::ScopedEnv settings[] = {
      {"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()},
      {"QUORLANE_DISCOVERY_QUIET", "1"},
      {"QUORLANE_SNMP_BROADCAST", "127.0.0.1"},
      {"QUORLANE_STAR_PORT", std::to_string(star.port())},
  };
  ASSERT_TRUE(storeStarPrinter());
  Settings().setDisplayedWizardPrompt(true);
  const auto three = run.path() / "three.pdf";
  const auto one = run.path() / "one.pdf";
  ASSERT_TRUE(test::writeBarsPdf(three, 3));
  ASSERT_TRUE(test::writeBarsPdf(one, 1));

  const auto script = run.path() / "print.quorlane";
  test::writeFile(script, "await \"Selected: 3 / 3\" 60\n"
                          "tap \"Print\"\n"
                          "expect \"Checking the printer...\"\n"
                          "dump\n"
                          "await \"Printing complete\" 120\n"
                          "wait 3\n"
                          "await \"Selected: 1 / 1\" 30\n"
                          "expect-no \"Selected: 3 / 3\"\n");
  const auto log = run.path() / "quorlane.log";
  test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script", script.string(),
                          three.string()},
                         log);
  // Print waits for the check, held at the Star status question.
  ASSERT_TRUE(test::waitFor(
      [&] {
        const std::string said = test::readFile(log);
        return said.find("\nWindow (") != std::string::npos || said.find("script failed") != std::string::npos;
      },
      90s));
  ASSERT_EQ(test::readFile(log).find("script failed"), std::string::npos) << test::readFile(log);
  test::ChildProcess hand({test::binaryDir() + "/bin/quorlane", one.string()}, run.path() / "hand.log");
  EXPECT_EQ(hand.wait(60s), 0) << test::readFile(run.path() / "hand.log");
  // Long enough for the handed PDF to be read while the check is held.
  std::this_thread::sleep_for(3s);
  star.release();
  EXPECT_EQ(app.wait(180s), 0) << test::readFile(log);

  auto job = test::readStarRaster(star.data());
  EXPECT_EQ(job.error, "");
  ASSERT_EQ(job.pages.size(), 3u) << "the three pages tapped, and nothing else";
  for (const auto& page : job.pages) EXPECT_GT(page.inked, 0);
}

}  // namespace
}  // namespace quorlane

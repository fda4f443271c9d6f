// The document a user opened last is the one that shows and prints: an
// office document still converting when a PDF is opened (handed to the
// running window, or tapped in the Shared list) never comes up over it, and
// the PDF's job says "Printing complete". A document opened while a job runs
// shows once the job's status has said how it ended.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/HeldPrinter.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/StoredPrinterRun.h"
#include "integration/support/WallClockWait.h"
#include "support/PclRasterReader.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Pages of the PDF the user prints: each about a megabyte of PCL, together
// more than the sockets of both ends hold, so a printer that stops reading
// holds the job.
constexpr int kPages = 10;
const std::string kPdfShown = "Selected: 10 / 10";


// The real office converter behind a gate: each start records its process
// and waits for the test to open the gate before converting, so a
// conversion is under way for as long as the test needs.
class GatedOffice {
 public:
  explicit GatedOffice(const fs::path& folder)
      : script_(folder / "gated-soffice.sh"), started_(folder / "office-started"), gate_(folder / "office-gate") {
    test::writeFile(script_, "#!/bin/sh\necho $$ >> '" + started_.string() + "'\nwhile [ ! -e '" + gate_.string() +
                                 "' ]; do /bin/sleep 0.05; done\nexec '" +
                                 web::OfficeConverter::executablePath().string() + "' \"$@\"\n");
    fs::permissions(script_, fs::perms::owner_all);
  }
  const fs::path& executable() const { return script_; }
  bool started() const { return fs::exists(started_); }
  // Whether an office process it started is still there.
  bool running() const {
    std::ifstream pids(started_);
    for (pid_t pid; pids >> pid;) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      // A process that ended but is not yet reaped shows as a zombie.
      if (std::getline(stat, line) && line.find(") Z ") == std::string::npos) return true;
    }
    return false;
  }
  // Lets the conversion go on, and waits until no process of it is left (the
  // converter may start the office program twice), or it was ended.
  bool openAndWaitForTheEnd() {
    test::writeFile(gate_, "");
    auto quietSince = std::chrono::steady_clock::now();
    return test::waitFor(
        [&] {
          if (running()) quietSince = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - quietSince > 3s;
        },
        180s);
  }

 private:
  fs::path script_;
  fs::path started_;
  fs::path gate_;
};

// A Word document of one page, as the office program writes it.
bool writeDocx(const fs::path& docx) {
  const fs::path source = fs::path(test::sourceDir()) / "tests/printing/providers/fixtures/report.fodt";
  std::optional<web::OfficeConverter::Result> result;
  auto converter = web::OfficeConverter::convert(
      source, "fodt", docx.parent_path(), [&](const web::OfficeConverter::Result& r) { result = r; },
      "docx:MS Word 2007 XML");
  if (!test::spinUntil([&] { return result.has_value(); }, 200) || result->error) return false;
  std::error_code error;
  fs::rename(result->output, docx, error);
  return !error;
}

class LaterDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // The one-time wizard offer is the wizard's own tests' business.
    Settings().setDisplayedWizardPrompt(true);
    ASSERT_TRUE(test::writeNoisePdf(pdf, kPages));
    ASSERT_TRUE(test::storeSelectedPrinter(DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", printer.port())));
  }
  // The running program: headless, driven by `script`, opening `opened`.
  std::unique_ptr<test::ChildProcess> startRunning(const std::string& script, std::vector<std::string> opened) {
    test::writeFile(run.path() / "running.quorlane", script);
    std::vector<std::string> command{test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                                     (run.path() / "running.quorlane").string()};
    command.insert(command.end(), opened.begin(), opened.end());
    auto program = std::make_unique<test::ChildProcess>(command, log());
    EXPECT_TRUE(test::waitFor([&] { return fs::is_socket(run.path() / "Documents" / "quorlane.socket"); }, 60s))
        << test::readFile(log());
    return program;
  }
  // A later `quorlane FILE`, which hands the file to the running window.
  void handOver(const fs::path& file) {
    const auto output = run.path() / ("hand-over-" + file.filename().string() + ".log");
    test::ChildProcess start({test::binaryDir() + "/bin/quorlane", file.string()}, output);
    EXPECT_EQ(start.wait(60s), 0) << test::readFile(output);
  }
  fs::path log() const { return run.path() / "running.log"; }
  // The job the printer took: every page of the PDF.
  void expectThePdfPrinted() {
    const auto& job = printer.job();
    EXPECT_GT(job.size(), test::socketsHold()) << "a job the sockets hold whole is not held by the printer";
    auto pcl = test::readPcl(job);
    EXPECT_EQ(pcl.error, "");
    EXPECT_EQ(pcl.pages.size(), size_t(kPages));
  }

  test::TempDir run{"later-document"};
  fs::path pdf = run.path() / "noise.pdf";
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  test::ScopedEnv snmp{"QUORLANE_SNMP_BROADCAST", "127.0.0.1"};
  test::ScopedEnv group{"QUORLANE_GROUP", (run.path() / "group").string()};
  test::HeldPrinter printer;
};

// The PDF opened last shows and is printed at once; the office conversion
// it interrupted ends (or would end) during the job, and the job's status
// still says how it ended, over the PDF's preview.
const std::string kPrintTheLaterPdf = "await \"" + kPdfShown + "\" 120\n"
                                      "tap \"Print\"\n"
                                      "await \"Printing complete\" 60\n"
                                      "wait 3\n"
                                      "expect \"" + kPdfShown + "\"\n"
                                      "expect-no \"Selected: 1 / 1\"\n";

class LaterThanAnOfficeDocument : public LaterDocument, public ::testing::WithParamInterface<bool> {};

TEST_P(LaterThanAnOfficeDocument, ShowsAndPrintsAndTheConversionNeverReplacesIt) {
  QUORLANE_REQUIRE_OFFICE();
  const bool handedOver = GetParam();
  const fs::path docx = run.path() / "report.docx";
  ASSERT_TRUE(writeDocx(docx));
  GatedOffice office(run.path());
  test::ScopedEnv soffice("QUORLANE_SOFFICE", office.executable().string());

  std::unique_ptr<test::ChildProcess> app;
  if (handedOver) {
    // `quorlane report.docx`, and once it converts, `quorlane noise.pdf`.
    app = startRunning(kPrintTheLaterPdf, {docx.string()});
    ASSERT_TRUE(test::waitFor([&] { return office.started(); }, 60s)) << test::readFile(log());
    handOver(pdf);
  } else {
    // Both in the Shared list: the office document tapped, which starts its
    // conversion under a sign covering the list; Cancel on it, then the PDF.
    const auto shared = run.path() / "group" / "SharedItems";
    fs::create_directories(shared);
    fs::copy_file(docx, shared / "report.docx");
    fs::copy_file(pdf, shared / "noise.pdf");
    app = startRunning("tap \"Shared\"\nwait 1\ntap \"report.docx\"\nwait 1\n"
                       "tap \"Cancel\"\ntap \"noise.pdf\"\n" + kPrintTheLaterPdf,
                       {});
  }
  ASSERT_TRUE(test::waitFor([&] { return printer.started(); }, 120s)) << test::readFile(log());
  EXPECT_TRUE(test::waitFor([&] { return !office.running(); }, 10s)) << "the PDF ended the office program";
  // While the printer holds the job, the conversion may end; once it has,
  // whatever it would show has had time to.
  EXPECT_TRUE(office.openAndWaitForTheEnd());
  std::this_thread::sleep_for(2s);
  printer.release();

  EXPECT_EQ(app->wait(120s), 0) << test::readFile(log());
  expectThePdfPrinted();
}

INSTANTIATE_TEST_SUITE_P(OpenedBy, LaterThanAnOfficeDocument, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HandOver" : "SharedList"; });

// A PDF handed over while a job runs: the job prints its own document to the
// end, its status says "Printing complete", and then the handed PDF shows.
TEST_F(LaterDocument, OpenedDuringAJobShowsOnceTheJobHasEnded) {
  const fs::path one = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(one, 1));
  auto app = startRunning("await \"" + kPdfShown + "\" 120\ntap \"Print\"\nawait \"Printing complete\" 60\n"
                          "wait 3\nawait \"Selected: 1 / 1\" 30\n",
                          {pdf.string()});
  ASSERT_TRUE(test::waitFor([&] { return printer.started(); }, 120s)) << test::readFile(log());
  handOver(one);
  // Long enough for the handed PDF to be read while the job is held.
  std::this_thread::sleep_for(3s);
  printer.release();

  EXPECT_EQ(app->wait(120s), 0) << test::readFile(log());
  expectThePdfPrinted();
}

// The window closed (the script's `close`, as the window manager closes it)
// while a job prints: the program asks first. "Let it finish": the job
// prints whole, its status says "Printing complete", and then the program
// ends by itself. "Stop the job": the status says "Stopped", the printer gets
// no whole job, and the program ends.
class ClosedDuringAJob : public LaterDocument, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedDuringAJob, AsksFirstAndEndsOnceTheJobHasEnded) {
  const bool letFinish = GetParam();
  // Closed once the job is under way: the printer holds its first pages.
  auto app = startRunning("await \"" + kPdfShown + "\" 120\ntap \"Print\"\nawait \"Page 2/10\" 60\nclose\n"
                          "expect \"A job is being printed\"\n" +
                              (letFinish ? "answer \"Let it finish\"\ndump\nawait \"Printing complete\" 120\n"
                                         : "answer \"Stop the job\"\ndump\nawait \"Stopped\" 60\n") +
                              // The program ends by itself: the script goes no further.
                              "await \"the end of the program\" 60\n",
                          {pdf.string()});
  ASSERT_TRUE(test::waitFor([&] { return printer.started(); }, 120s)) << test::readFile(log());
  ASSERT_TRUE(test::scriptReachedDump(log(), 60s)) << test::readFile(log());
  if (letFinish) printer.release();
  EXPECT_EQ(app->wait(120s), 0) << test::readFile(log());
  if (letFinish) {
    expectThePdfPrinted();
  } else {
    auto pcl = test::readPcl(printer.job());
    EXPECT_LT(pcl.pages.size(), size_t(kPages)) << "the stopped job is cut short";
  }
}

INSTANTIATE_TEST_SUITE_P(Answered, ClosedDuringAJob, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LetItFinish" : "StopTheJob"; });

}  // namespace
}  // namespace quorlane

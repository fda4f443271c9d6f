// The print service's destinations as the print dialog sees them without a
// print server: an IPP Everywhere printer announced by avahi is listed with
// the papers it takes, and a PDF submitted to it arrives unchanged with the
// paper asked for. And the dialog as a user meets it in the application: a
// paper the printer does not list, a printer that refuses the job, Cancel
// while a printer busy with another user's job holds this one off, a long
// document whose pages are copied for the dialog while the window answers,
// an office document, a printer that stops reading part-way through the
// document, and a Temp setting that names no folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/Settings.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/IppJobs.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SlowLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/PrintService.h"
#include "platform/ui/PrintingItem.h"
#include "platform/web/OfficeConverter.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// The avahi-daemon first: the printer announces itself through its bus.
const auto* const avahi = ::testing::AddGlobalTestEnvironment(new test::AvahiPeer);
test::PeerEnvironment* const pdfPrinter = test::PeerEnvironment::add("ippeveprinter.sh", {"application/pdf"});
// A printer that takes no PDF: it refuses every document of the dialog.
test::PeerEnvironment* const rasterPrinter = test::PeerEnvironment::add("ippeveprinter.sh", {"image/pwg-raster"});
// A printer that is busy printing while its folder holds the file "hold".
test::PeerEnvironment* const busyPrinter =
    test::PeerEnvironment::add("ippeveprinter.sh", {"--busy", "application/pdf"});

std::optional<ui::PrintService::Destination> announcedPrinter() {
  // Announcements take a moment to arrive.
  for (int attempt = 0; attempt < 10; ++attempt) {
    for (auto& destination : ui::PrintService::destinations()) {
      // The printer that takes no PDF is announced under the same name with
      // a number added.
      if (destination.name == "Quorlane_Test_Printer") return destination;
    }
  }
  return std::nullopt;
}

TEST(PrintDialogAvahiTest, AnnouncedPrinterIsADestinationThatTakesThePdfOnItsPaper) {
  if (!test::AvahiPeer::running()) GTEST_SKIP() << "avahi-daemon runs only inside scripts/netns-run.sh";
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  auto destination = announcedPrinter();
  ASSERT_TRUE(destination);
  std::string error;
  auto papers = ui::PrintService::media(*destination, &error);
  ASSERT_FALSE(papers.empty()) << error;
  // Only the keywords the printer takes for "media", never the names of
  // its media list's entries ("iso_dl_110x220mm_by-pass-tray").
  std::vector<std::string> names;
  for (const auto& paper : papers) names.push_back(paper->name());
  EXPECT_EQ(names, (std::vector<std::string>{"na_letter_8.5x11in", "na_legal_8.5x14in", "iso_a4_210x297mm",
                                             "na_number-10_4.125x9.5in", "iso_dl_110x220mm"}));
  auto a4 = std::find_if(papers.begin(), papers.end(), [](const auto& p) { return p->name() == "iso_a4_210x297mm"; });
  ASSERT_NE(a4, papers.end());
  EXPECT_NEAR((*a4)->paperSize().width, 595.3, 0.5);
  EXPECT_NEAR((*a4)->paperSize().height, 841.9, 0.5);

  test::TempDir dir("print-dialog-submit");
  auto pdf = gfx::PdfContext::create(dir / "document.pdf");
  pdf->beginPage({595, 842});
  pdf->fillRect({100, 100, 50, 50}, gfx::Color::black());
  ASSERT_TRUE(pdf->finish());
  const std::string document = test::readFile(dir / "document.pdf");
  auto item = ui::PrintingItem::open(dir / "document.pdf", nullptr);
  ASSERT_TRUE(item);
  std::optional<ui::PrintService::Outcome> result;
  ui::PrintService::submit(*destination, {"Test document", "iso_a4_210x297mm", false, true}, {item},
                           [&](const ui::PrintService::Outcome& outcome) { result = outcome; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, std::chrono::seconds(30)));
  EXPECT_EQ(result->error, std::nullopt);
  // The printer said the job printed, not only that it took it.
  EXPECT_TRUE(result->printed);
  auto kept = printer->waitForFiles("jobs", "", 1, document.size());
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::find(kept.begin(), kept.end(), document) != kept.end());
}

// Once the preview shows `selected` ("Selected: 2 / 2"): picks the
// "AirPrint printer" from the recent printers (the list below its section
// header) and goes back to the preview.
std::string chooseAirPrintScript(const std::string& selected, int seconds = 30) {
  return "await \"" + selected + "\" " + std::to_string(seconds) + "\n" + R"(wait 1
tap "Print"
answer "Configure"
wait 1
tap "Recent printers" 2
await "AirPrint printer" 10
tap "AirPrint printer"
wait 1
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
)";
}

// Taps Print and prints through the dialog to `destination`.
std::string printToScript(const std::string& destination) {
  return R"(tap "Print"
await "Choose a printer" 30
answer ")" + destination + R"("
await "Printer Options" 30
answer "Print"
)";
}

// `quorlane --headless --script S FILE` picks the "AirPrint printer" and
// prints through the dialog to the IPP printer; the job's status stays up
// until the printer says the job printed.
std::string dialogPrintScript(const std::string& destination) {
  return chooseAirPrintScript("Selected: 2 / 2") + "expect \"Selected: 2 / 2\"\n" + printToScript(destination) +
         R"(await "Printing complete" 60
wait 2
expect-no "Printing complete"
expect "Selected: 2 / 2"
)";
}

// The PDFs the printer has kept of its jobs.
std::vector<std::filesystem::path> keptPdfs(test::PeerProcess& printer) {
  auto files = printer.files("jobs");
  std::erase_if(files, [](const auto& file) { return file.extension() != ".pdf"; });
  return files;
}

// Starts `quorlane --headless --script SCRIPT DOCUMENT` with the printer at
// `printerAddress` offered first in the dialog; its output goes to
// quorlane.log in `run`.
std::unique_ptr<test::ChildProcess> startApp(const std::string& printerAddress, const std::string& script,
                                             const std::filesystem::path& document, const test::TempDir& run) {
  auto file = run.path() / "print.quorlane";
  test::writeFile(file, script);
  test::ScopedEnv documentsFolder("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  Settings().setDisplayedWizardPrompt(true);
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  // Offered by its address, whether or not avahi announces it.
  test::ScopedEnv uri(ui::PrintService::kPrinterUriVariable, "ipp://" + printerAddress + "/ipp/print");
  auto app = std::make_unique<test::ChildProcess>(
      std::vector<std::string>{test::binaryDir() + "/bin/quorlane", "--headless", "--script", file.string(),
                               document.string()},
      run.path() / "quorlane.log");
  EXPECT_TRUE(app->running());
  return app;
}

// Runs the program as startApp starts it; the script's exit status.
int runApp(const std::string& printerAddress, const std::string& script, const std::filesystem::path& document,
           const test::TempDir& run) {
  auto app = startApp(printerAddress, script, document, run);
  auto status = app->wait(240s);
  EXPECT_TRUE(status.has_value()) << "quorlane did not end";
  if (status != 0) ADD_FAILURE() << test::readFile(run.path() / "quorlane.log");
  return status.value_or(-1);
}

TEST(PrintDialogApp, AJobThePrinterPrintsEndsWithPrintingComplete) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  test::TempDir run("print-dialog-app");
  auto document = run.path() / "two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  const size_t before = keptPdfs(*printer).size();
  EXPECT_EQ(runApp(printer->address(), dialogPrintScript(printer->address() + "/ipp/print"), document, run), 0);
  EXPECT_EQ(keptPdfs(*printer).size(), before + 1);
}

// A printer that closes the job's connection right after its answer to the
// document, without saying so: the dialog asks how the job stands on a
// connection of its own, and the user reads "Printing complete", as the
// printer says the job ended, not "Job sent".
TEST(PrintDialogApp, APrinterThatClosesAfterItsAnswerEndsWithPrintingComplete) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();
  test::TempDir run("print-dialog-closing");
  auto document = run.path() / "two pages.pdf";
  ASSERT_TRUE(test::writeNoisePdf(document, 2, 0.3));
  // Only the document's connection carries that much, and only once the
  // printer has nearly all of it.
  test::SlowLink link(printer->address(), {.bytesPerSecond = 100'000'000,
                                           .receiveBuffer = 1 << 20,
                                           .closeAfterAnswerPast = std::filesystem::file_size(document) * 9 / 10});
  const size_t before = keptPdfs(*printer).size();
  EXPECT_EQ(runApp(link.address(), dialogPrintScript(link.address() + "/ipp/print"), document, run), 0);
  EXPECT_EQ(keptPdfs(*printer).size(), before + 1);
}

// A photo on "Photo, 4x6 inch", which this printer does not list (its
// papers are in the first test): the
// dialog falls back to the listed paper nearest the page, by the keyword
// the printer takes, and the photo prints.
TEST(PrintDialogApp, APaperThePrinterDoesNotListFallsBackToOneItLists) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  test::TempDir run("print-dialog-photo");
  auto photo = run.path() / "photo.jpg";
  const auto jpeg = gfx::JpegCodec::encode(gfx::Image::create(600, 900), 90);
  test::writeFile(photo, std::string(jpeg.begin(), jpeg.end()));
  const std::string script = chooseAirPrintScript("Selected: 1 / 1") + R"(tap "Paper"
wait 1
tap "Photo, 4x6 inch"
wait 1
expect "Photo, 4x6 inch"
tap "Print"
await "Choose a printer" 30
answer ")" + printer->address() + R"(/ipp/print"
await "Printer Options" 30
answer "Print"
await "Printing complete" 60
)";
  const size_t jobsBefore = test::ippJobs(*printer).size();
  ASSERT_EQ(runApp(printer->address(), script, photo, run), 0);
  auto jobs = test::ippJobs(*printer);
  ASSERT_EQ(jobs.size(), jobsBefore + 1);
  EXPECT_EQ(jobs.back()["media"], "iso_dl_110x220mm");
  EXPECT_EQ(jobs.back()["job-state"], "completed");
}

// A printer that refuses the document ends the job at once with its reason,
// and is left free for the next job: printing again is refused as quickly,
// not held off as busy by the first job.
TEST(PrintDialogApp, AJobThePrinterRefusesEndsAtOnceWithItsReason) {
  if (rasterPrinter->notInstalled()) GTEST_SKIP() << rasterPrinter->error();
  auto* printer = rasterPrinter->peer();
  ASSERT_TRUE(printer) << rasterPrinter->error();

  test::TempDir run("print-dialog-refused");
  auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  const std::string name = printer->address() + "/ipp/print";
  const std::string reason = name + " did not take the document: Unsupported document-format mimeMediaType value.";
  std::string script = chooseAirPrintScript("Selected: 1 / 1");
  for (int attempt = 0; attempt < 2; ++attempt) {
    script += R"(tap "Print"
await "Choose a printer" 30
answer ")" + name + R"("
await "Printer Options" 30
answer "Print"
await "Printing failed" 20
expect ")" + reason + R"("
answer "OK"
wait 5
expect-no "Printing..."
expect "Selected: 1 / 1"
)";
  }
  ASSERT_EQ(runApp(printer->address(), script, document, run), 0);
  // Neither job is left waiting on the printer for its document.
  auto jobs = test::ippJobs(*printer);
  ASSERT_EQ(jobs.size(), 2u);
  for (auto& job : jobs) EXPECT_EQ(job["job-state"], "canceled");
}

// A PDF of `pages` A4 pages, each the same 1024 x 1024 picture: written and
// sent in a moment (the picture is stored once), while copying the pages
// for the dialog draws the picture again for every page, which takes a
// second or more for a few hundred.
bool writeLongPicturePdf(const std::filesystem::path& path, int pages) {
  auto pdf = gfx::PdfContext::create(path);
  if (!pdf) return false;
  constexpr int kSide = 1024;
  auto picture = gfx::Image::create(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.mutableData() + y * picture.stride());
    for (int x = 0; x < kSide; ++x) {
      const uint32_t v = uint32_t(x * 7 + y * 3) & 0xFF;
      row[x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  picture.markDirty();
  for (int page = 0; page < pages; ++page) {
    pdf->beginPage({595, 842});
    pdf->drawImage(picture, {0, 0, 595, 842});
    pdf->endPage();
  }
  return pdf->finish();
}

// The PDFs the printer kept that are not among `before`.
std::vector<std::filesystem::path> newPdfs(test::PeerProcess& printer, const std::vector<std::filesystem::path>& before) {
  auto added = keptPdfs(printer);
  std::erase_if(added, [&](const auto& file) { return std::find(before.begin(), before.end(), file) != before.end(); });
  return added;
}

// The pages of a long PDF are copied for the dialog while the window
// answers: 2 s after Print (the copy starts 1.5 s after it, and a script's
// waits take no time) the status still says "Processing..." and its Cancel ends the
// job, and the dropped copy never brings up the dialog. Where the copy held
// the window, the script's next step could only run once the copy was over
// and the dialog up. Left alone, the copy reaches the dialog and the printer
// prints every page.
TEST(PrintDialogApp, ALongPdfIsCopiedWhileTheWindowAnswersAndPrintsWhole) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  constexpr int kPages = 200;
  test::TempDir run("print-dialog-long");
  auto document = run.path() / "long.pdf";
  ASSERT_TRUE(writeLongPicturePdf(document, kPages));
  const std::string selected = "Selected: " + std::to_string(kPages) + " / " + std::to_string(kPages);
  const std::string copying = R"(tap "Print"
await "Processing..." 10
wait 2
expect "Processing..."
expect-no "Choose a printer"
)";
  const std::string script = chooseAirPrintScript(selected) + copying + R"(tap "Cancel"
wait 2
expect-no "Processing..."
expect-no "Stopping..."
expect-no "Choose a printer"
expect ")" + selected + "\"\n" + copying + R"(await "Choose a printer" 120
answer ")" + printer->address() + R"(/ipp/print"
await "Printer Options" 30
answer "Print"
await "Printing complete" 120
)";
  const auto before = keptPdfs(*printer);
  const auto jobsBefore = test::ippJobs(*printer);
  const int lastBefore = jobsBefore.empty() ? 0 : std::stoi(jobsBefore.back().at("job-id"));
  ASSERT_EQ(runApp(printer->address(), script, document, run), 0);
  // One job, of every page. (The printer forgets jobs a minute after they
  // end, so the earlier tests' may be gone: the new ones are told by number.)
  auto jobs = test::ippJobs(*printer);
  std::erase_if(jobs, [&](auto& job) { return std::stoi(job["job-id"]) <= lastBefore; });
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.back()["job-state"], "completed");
  auto kept = newPdfs(*printer, before);
  ASSERT_EQ(kept.size(), 1u);
  std::string error;
  auto printed = gfx::PdfDocument::open(kept[0], &error);
  ASSERT_TRUE(printed) << error;
  EXPECT_EQ(printed->pageCount(), kPages);
}

// An office document opened as a user opens one is laid out by the office
// program and printed through the dialog: the printer gets its page, text
// and all.
TEST(PrintDialogApp, AnOpenedOfficeDocumentPrintsWholeThroughTheDialog) {
  QUORLANE_REQUIRE_OFFICE();
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  test::TempDir run("print-dialog-office");
  // The .docx as the office program writes it, from the flat document the
  // converter's own tests use.
  std::optional<web::OfficeConverter::Result> made;
  auto converter = web::OfficeConverter::convert(
      std::filesystem::path(test::sourceDir()) / "tests/printing/providers/fixtures/report.fodt", "fodt", run.path(),
      [&](const web::OfficeConverter::Result& result) { made = result; }, "docx:MS Word 2007 XML");
  ASSERT_TRUE(test::spinUntil([&] { return made.has_value(); }, 170)) << "the office program did not end";
  ASSERT_FALSE(made->error) << *made->error;

  const std::string script = chooseAirPrintScript("Selected: 1 / 1", 170) + R"(tap "Print"
await "Processing..." 10
await "Choose a printer" 60
answer ")" + printer->address() + R"(/ipp/print"
await "Printer Options" 30
answer "Print"
await "Printing complete" 60
)";
  const auto before = keptPdfs(*printer);
  ASSERT_EQ(runApp(printer->address(), script, made->output, run), 0);
  auto kept = newPdfs(*printer, before);
  ASSERT_EQ(kept.size(), 1u);
  std::string error;
  auto printed = gfx::PdfDocument::open(kept[0], &error);
  ASSERT_TRUE(printed) << error;
  EXPECT_EQ(printed->pageCount(), 1);
  const std::string text = test::pdfText(kept[0]);
  EXPECT_NE(text.find("Quarterly report"), std::string::npos) << text;
  EXPECT_NE(text.find("Sales rose in every region."), std::string::npos) << text;
  // The user's own file stays.
  EXPECT_TRUE(std::filesystem::exists(made->output));
}

// How many Create-Job requests the printer has answered so far.
size_t createJobRequests(const test::PeerProcess& printer) {
  std::ifstream log(printer.dir() / "peer.log");
  size_t count = 0;
  for (std::string line; std::getline(log, line);) count += line.find(" Create-Job ") != std::string::npos;
  return count;
}

// The dialog's job waits while the printer prints another user's job;
// Cancel ends it there: the printer is asked nothing more, no job of it is
// made once the printer is free, and nothing is said of it later. Print
// again then gives one copy.
TEST(PrintDialogApp, CancelWhileABusyPrinterHoldsTheJobOffEndsItThere) {
  if (busyPrinter->notInstalled()) GTEST_SKIP() << busyPrinter->error();
  auto* printer = busyPrinter->peer();
  ASSERT_TRUE(printer) << busyPrinter->error();

  test::TempDir run("print-dialog-busy");
  auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  const auto hold = printer->dir() / "hold";
  test::writeFile(hold, "");
  const int othersJob = test::printIppJob(*printer, test::readFile(document));
  ASSERT_GT(othersJob, 0);

  const std::string name = printer->address() + "/ipp/print";
  const auto cancelled = run.path() / "cancelled.png";
  const std::string print = R"(tap "Print"
await "Choose a printer" 30
answer ")" + name + R"("
await "Printer Options" 30
answer "Print"
)";
  const std::string script = chooseAirPrintScript("Selected: 1 / 1") + print + R"(await "Printing..." 30
tap "Cancel"
wait 1
expect-no "Printing..."
shot ")" + cancelled.string() + "\"\n" + print + R"(await "Printing complete" 30
wait 3
expect-no "Printing failed"
)";
  // Once Cancel was tapped (the script's picture is written), the printer
  // hears no more Create-Job before it is free (whether the job was refused
  // as busy before Cancel or had not asked yet), then the other job ends.
  size_t afterCancel = 0, aSecondLater = 0;
  std::thread printerSide([&] {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(cancelled) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    afterCancel = createJobRequests(*printer);
    std::this_thread::sleep_for(1s);
    aSecondLater = createJobRequests(*printer);
    std::filesystem::remove(hold);
  });
  const int status = runApp(printer->address(), script, document, run);
  printerSide.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(aSecondLater, afterCancel) << "the printer was asked again after Cancel";
  // The other user's job and the one printed again, nothing more.
  auto jobs = test::ippJobs(*printer);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0]["job-id"], std::to_string(othersJob));
  EXPECT_EQ(jobs[1]["job-state"], "completed");
}

// The dialog's job to a printer that stops reading part-way through the
// document (after 50 KB, with over a megabyte to go): once nothing has
// moved on the connection for the idle limit (3 s here), the user is told
// in words that the printer stopped taking the job, and the printer, which
// keeps what it had read, is left with the job cancelled: it never prints
// it.
TEST(PrintDialogApp, APrinterThatStopsReadingIsToldWithinTheIdleLimitAndPrintsNothing) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  constexpr int kIdleSeconds = 3;
  constexpr size_t kReadUntil = 50'000;
  test::TempDir run("print-dialog-stalled");
  auto document = run.path() / "noise.pdf";
  ASSERT_TRUE(test::writeNoisePdf(document, 1));
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", std::to_string(kIdleSeconds));
  auto link = std::make_unique<test::SlowLink>(printer->address(),
                                               test::SlowReading{.bytesPerSecond = 100'000, .stopAfter = kReadUntil});
  const std::string name = link->address() + "/ipp/print";
  const auto told = run.path() / "told.png";
  const std::string script = chooseAirPrintScript("Selected: 1 / 1") + printToScript(name) +
                             R"(await "Printing failed" 60
shot ")" + told.string() + R"("
expect ")" + name + R"( stopped taking the job."
answer "OK"
await "Selected: 1 / 1" 10
expect-no "Printing..."
expect-no "Printing complete"
)";
  const auto jobsBefore = test::ippJobs(*printer);
  const int lastBefore = jobsBefore.empty() ? 0 : std::stoi(jobsBefore.back().at("job-id"));
  const auto keptBefore = keptPdfs(*printer);

  // When the printer last read a byte of the upload (it reads 10 KB every
  // tenth of a second until it stops; the job's withdrawal, later, reads
  // again), and when the user was told.
  using Steady = std::chrono::steady_clock;
  std::optional<Steady::time_point> quietFrom, toldAt;
  std::atomic<bool> ended{false};
  std::thread watch([&] {
    size_t taken = 0;
    auto changed = Steady::now();
    while (!ended && !toldAt) {
      const auto now = Steady::now();
      if (link->taken() != taken) {
        taken = link->taken();
        changed = now;
      } else if (!quietFrom && taken >= kReadUntil && now - changed >= 1s) {
        quietFrom = changed;
      }
      if (std::filesystem::exists(told)) toldAt = now;
      std::this_thread::sleep_for(20ms);
    }
  });
  const int status = runApp(link->address(), script, document, run);
  ended = true;
  watch.join();
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(quietFrom && toldAt) << "the printer read " << link->taken() << " bytes";
  const double after = std::chrono::duration<double>(*toldAt - *quietFrom).count();
  std::printf("the printer read %zu bytes over every connection; told %.1f s after its last read\n",
              link->taken(), after);
  // The limit counts from the printer's last acknowledgement, which came
  // when its buffer filled, half a second before its last read.
  EXPECT_GT(after, kIdleSeconds - 1.5);
  EXPECT_LT(after, kIdleSeconds + 3.0);

  // The job, numbered before the upload began, was withdrawn. The printer
  // drops it once its end of the connection ends too.
  link.reset();
  std::vector<std::map<std::string, std::string>> jobs;
  EXPECT_TRUE(test::spinUntil(
      [&] {
        jobs = test::ippJobs(*printer);
        std::erase_if(jobs, [&](auto& job) { return std::stoi(job["job-id"]) <= lastBefore; });
        if (jobs.size() != 1) return false;
        // Withdrawn at last, however busy the printer and the machine.
        const std::string state = jobs[0]["job-state"];
        return state != "pending" && state != "pending-held" && state != "processing";
      },
      30));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]["job-state"], "canceled");
  // What it kept of the document is no more than the link let through.
  for (const auto& file : keptPdfs(*printer)) {
    if (std::find(keptBefore.begin(), keptBefore.end(), file) != keptBefore.end()) continue;
    std::printf("the printer kept %ju bytes of the job in %s\n", std::filesystem::file_size(file),
                file.filename().c_str());
    EXPECT_LT(std::filesystem::file_size(file), kReadUntil);
  }
}

// A Temp setting that names no folder (a file, or a link to nothing): Print
// tells the user that the print file cannot be written, where and why, as
// the senders tell it, both for a PDF whose pages are copied for the dialog
// (into a file named when it is made: the folder is named) and for a photo
// whose page is drawn for it (its file's path); the dialog never opens and
// the printer gets nothing.
TEST(PrintDialogApp, ATempThatIsNoFolderIsToldWithThePrintFileAndWhy) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  struct Case {
    const char* name;
    bool link;             // Temp is a link to nothing, else a file
    const char* document;  // a PDF's pages are copied, a photo's drawn
    const char* printFile;  // none: the folder is named
    const char* reason;
  };
  const Case cases[] = {
      {"a file, a PDF", false, "two pages.pdf", nullptr, " is not a folder"},
      {"a link to nothing, a photo", true, "photo.jpg", "pdfForPrint.pdf", " is a link to nothing"},
  };
  const auto jobsBefore = test::ippJobs(*printer);
  const int lastBefore = jobsBefore.empty() ? 0 : std::stoi(jobsBefore.back().at("job-id"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir run("print-dialog-temp");
    const auto temp = run.path() / "Temp";
    if (c.link) {
      std::filesystem::create_symlink(run.path() / "gone", temp);
    } else {
      test::writeFile(temp, "not a folder");
    }
    test::ScopedEnv setting("QUORLANE_TEMP", temp.string());
    const auto document = run.path() / c.document;
    const bool pdf = document.extension() == ".pdf";
    if (pdf) {
      ASSERT_TRUE(test::writeBarsPdf(document, 2));
    } else {
      const auto jpeg = gfx::JpegCodec::encode(gfx::Image::create(600, 900), 90);
      test::writeFile(document, std::string(jpeg.begin(), jpeg.end()));
    }
    const std::string selected = pdf ? "Selected: 2 / 2" : "Selected: 1 / 1";
    const std::string where = c.printFile ? " " + (temp / c.printFile).string() : " in " + temp.string();
    const std::string told = "Cannot write the print job file" + where + ": " + temp.string() + c.reason;
    const std::string script = chooseAirPrintScript(selected) + R"(tap "Print"
await ")" + told + R"(" 60
expect-no "Choose a printer"
answer "OK"
await ")" + selected + R"(" 10
expect-no "Processing..."
)";
    EXPECT_EQ(runApp(printer->address(), script, document, run), 0);
  }
  // (The printer forgets jobs a minute after they end: new ones are told
  // by number.)
  auto jobs = test::ippJobs(*printer);
  EXPECT_TRUE(jobs.empty() || std::stoi(jobs.back().at("job-id")) <= lastBefore) << "the printer got a job";
}


// The dialog's job killed with kill -9 while it uploads the document to a
// printer behind a link reading 50 KB a second: the kernel closes the dead
// program's connection with a reset, so the printer gets no more than the
// link's buffer held and drops the cut document; it never prints it.
TEST(PrintDialogApp, AProgramKilledDuringTheUploadLeavesThePrinterNothingToPrint) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  constexpr size_t kRate = 50'000;
  constexpr size_t kBufferHolds = 2 * 64 * 1024;
  test::TempDir run("print-dialog-killed");
  auto document = run.path() / "noise.pdf";
  ASSERT_TRUE(test::writeNoisePdf(document, 1));
  const size_t size = std::filesystem::file_size(document);
  test::SlowLink link(printer->address(), test::SlowReading{.bytesPerSecond = kRate});
  const std::string name = link.address() + "/ipp/print";
  const auto jobsBefore = test::ippJobs(*printer);
  const int lastBefore = jobsBefore.empty() ? 0 : std::stoi(jobsBefore.back().at("job-id"));
  const auto keptBefore = keptPdfs(*printer);

  auto app = startApp(link.address(),
                      chooseAirPrintScript("Selected: 1 / 1") + printToScript(name) + "await \"Printing complete\" 120\n",
                      document, run);
  // A quarter of the document is through the link: the upload is under way.
  ASSERT_TRUE(test::spinUntil([&] { return link.taken() > size / 4 || !app->running(); }, 120));
  ASSERT_TRUE(app->running()) << test::readFile(run.path() / "quorlane.log");
  const size_t takenAtKill = link.taken();
  app->signal(SIGKILL);
  EXPECT_TRUE(app->wait(10s).has_value());
  // The printer reads what the link's buffer held, then hears the end.
  EXPECT_TRUE(test::spinUntil([&] { return link.carrying() == 0; }, 30));
  std::printf("killed with %zu of %zu bytes through the link; the printer got %zu in all\n", takenAtKill, size,
              link.taken());
  EXPECT_LE(link.taken(), takenAtKill + kBufferHolds + kRate / 10);
  // The job was numbered before its document went: the printer ends it
  // without printing it.
  std::vector<std::map<std::string, std::string>> jobs;
  test::spinUntil(
      [&] {
        jobs = test::ippJobs(*printer);
        std::erase_if(jobs, [&](auto& job) { return std::stoi(job["job-id"]) <= lastBefore; });
        return jobs.size() == 1 && jobs[0]["job-state"] != "pending-held" && jobs[0]["job-state"] != "processing";
      },
      10);
  ASSERT_EQ(jobs.size(), 1u);
  std::printf("the job on the printer: %s\n", jobs[0]["job-state"].c_str());
  EXPECT_NE(jobs[0]["job-state"], "completed") << "the printer printed the cut document";
  for (const auto& file : keptPdfs(*printer)) {
    if (std::find(keptBefore.begin(), keptBefore.end(), file) != keptBefore.end()) continue;
    EXPECT_LT(std::filesystem::file_size(file), size) << file;
  }
}
}  // namespace
}  // namespace quorlane

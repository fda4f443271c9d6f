// The print service's destinations as the print dialog sees them without a
// print server: an IPP Everywhere printer announced by avahi is listed with
// the papers it takes, and a PDF submitted to it arrives unchanged with the
// paper asked for. And the dialog as a user meets it in the application.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/settings/Settings.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/PeerProcess.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/PrintService.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// The avahi-daemon first: the printer announces itself through its bus.
const auto* const avahi = ::testing::AddGlobalTestEnvironment(new test::AvahiPeer);
test::PeerEnvironment* const pdfPrinter = test::PeerEnvironment::add("ippeveprinter.sh", {"application/pdf"});

std::optional<ui::PrintService::Destination> announcedPrinter() {
  // Announcements take a moment to arrive.
  for (int attempt = 0; attempt < 10; ++attempt) {
    for (auto& destination : ui::PrintService::destinations()) {
      if (destination.name.find("Quorlane_Test_Printer") != std::string::npos) return destination;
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
  auto a4 = std::find_if(papers.begin(), papers.end(), [](const auto& p) { return p->name() == "iso_a4_210x297mm"; });
  ASSERT_NE(a4, papers.end());
  EXPECT_NEAR((*a4)->paperSize().width, 595.3, 0.5);
  EXPECT_NEAR((*a4)->paperSize().height, 841.9, 0.5);

  auto pdf = gfx::PdfContext::createInMemory();
  pdf->beginPage({595, 842});
  pdf->fillRect({100, 100, 50, 50}, gfx::Color::black());
  ASSERT_TRUE(pdf->finish());
  const auto document = pdf->data();
  std::optional<ui::PrintService::Outcome> result;
  ui::PrintService::submit(*destination, {"Test document", "iso_a4_210x297mm", false, true}, {document},
                           [&](const ui::PrintService::Outcome& outcome) { result = outcome; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, std::chrono::seconds(30)));
  EXPECT_EQ(result->error, std::nullopt);
  // The printer said the job printed, not only that it took it.
  EXPECT_TRUE(result->printed);
  auto kept = printer->waitForFiles("jobs", "", 1, document.size());
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::find(kept.begin(), kept.end(), std::string(document.begin(), document.end())) != kept.end());
}

// `quorlane --headless --script S FILE` picks the "AirPrint printer" from the
// recent printers (the list below its section header), goes back to the
// preview and prints through the dialog to the IPP printer; the job's
// status stays up until the printer says the job printed.
std::string dialogPrintScript(const std::string& destination) {
  return R"(await "Selected: 2 / 2" 30
wait 1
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
expect "Selected: 2 / 2"
tap "Print"
await "Choose a printer" 30
answer ")" + destination + R"("
wait 1
answer "Print"
await "Printing complete" 60
wait 2
expect-no "Printing complete"
expect "Selected: 2 / 2"
)";
}

size_t keptPdfs(test::PeerProcess& printer) {
  size_t count = 0;
  for (auto& file : printer.files("jobs")) count += file.extension() == ".pdf";
  return count;
}

TEST(PrintDialogApp, AJobThePrinterPrintsEndsWithPrintingComplete) {
  if (pdfPrinter->notInstalled()) GTEST_SKIP() << pdfPrinter->error();
  auto* printer = pdfPrinter->peer();
  ASSERT_TRUE(printer) << pdfPrinter->error();

  test::TempDir run("print-dialog-app");
  auto document = run.path() / "two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  auto script = run.path() / "print.quorlane";
  test::writeFile(script, dialogPrintScript(printer->address() + "/ipp/print"));
  auto output = run.path() / "quorlane.log";
  test::ScopedEnv documentsFolder("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  Settings().setDisplayedWizardPrompt(true);
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  // Offered by its address, whether or not avahi announces it.
  test::ScopedEnv uri(ui::PrintService::kPrinterUriVariable, "ipp://" + printer->address() + "/ipp/print");
  const size_t before = keptPdfs(*printer);

  test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script", script.string(),
                          document.string()},
                         output);
  ASSERT_TRUE(app.running());
  ASSERT_EQ(app.wait(240s), 0) << test::readFile(output);
  EXPECT_EQ(keptPdfs(*printer), before + 1);
}

}  // namespace
}  // namespace quorlane

// The print service's destinations as the print dialog sees them without a
// print server: an IPP Everywhere printer announced by avahi is listed with
// the papers it takes, and a PDF submitted to it arrives unchanged with the
// paper asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "integration/support/AvahiPeer.h"
#include "integration/support/PeerProcess.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PdfContext.h"
#include "platform/ui/PrintService.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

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
  std::optional<std::optional<std::string>> result;
  ui::PrintService::submit(*destination, {"Test document", "iso_a4_210x297mm", false, true}, {document},
                           [&](std::optional<std::string> failure) { result = failure; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.has_value(); }, std::chrono::seconds(30)));
  EXPECT_EQ(*result, std::nullopt);
  auto kept = printer->waitForFiles("jobs", "", 1, document.size());
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::find(kept.begin(), kept.end(), std::string(document.begin(), document.end())) != kept.end());
}

}  // namespace
}  // namespace quorlane

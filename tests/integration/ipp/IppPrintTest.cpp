// IPP jobs against a real IPP printer on a loopback port.

#include <gtest/gtest.h>

#include "connectivity/senders/IppJobSender.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"

namespace quorlane {
namespace {

// Started once for every test here.
test::PeerEnvironment* const ippPrinter = test::PeerEnvironment::add("ippeveprinter.sh", {"application/postscript,application/vnd.hp-PCL"});
// A printer that takes documents only, no printer language.
test::PeerEnvironment* const pdfPrinter =
    test::PeerEnvironment::add("ippeveprinter.sh", {"application/pdf,image/pwg-raster"});

class IppPrintTest : public ::testing::Test {
 protected:
  test::PeerProcess* printer = nullptr;

  void SetUp() override {
    // The skip is checked before peer(), so a machine without the printer script reports the test
    // as skipped rather than failed.
    if (ippPrinter->notInstalled()) GTEST_SKIP() << ippPrinter->error();
    printer = ippPrinter->peer();
    ASSERT_TRUE(printer) << "no IPP printer: " << ippPrinter->error();
  }
  // Documents the printer kept, whatever their format.
  size_t keptDocuments() { return printer->files("jobs").size(); }
};

TEST_F(IppPrintTest, AllPagesOfAllCopiesArriveAsOneDocumentByteExact) {
  test::SenderWorld world(printer->address(), "_ipp._tcp.", 2, "ipp/print");
  world.manager->width = 300;
  world.manager->height = 200;
  // The printer takes a document of unnamed format only when it recognises it.
  world.library->prefix = "%!PS-Adobe-3.0\n";
  auto sender = IppJobSender::sharedInstance();
  std::vector<double> progress;
  // Each progress notification from the sender's IPP connection appends its value, so the last
  // entry shows where the job ended.
  auto observer = NotificationCenter::defaultCenter().addObserver(
      "SETPRINTPROGRESS", sender->ippConnection().get(),
      [&](const Notification& n) { progress.push_back(*n.userInfo.at("progress").real()); });

  // The count is taken before the job starts; the later comparison shows that a document was added
  // by this job.
  auto before = keptDocuments();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, std::nullopt);
  auto expected = test::expectedJob(*world.manager, 2, 2, world.library->prefix);
  // The printer has spooled the document before it answers.
  EXPECT_GT(keptDocuments(), before);
  std::vector<std::string> documents;
  // Only PostScript files are compared, because the printer also keeps files in other formats
  // under its jobs directory.
  for (auto& file : printer->files("jobs")) {
    if (file.extension() == ".ps") documents.push_back(test::readFile(file));
  }
  ASSERT_FALSE(documents.empty());
  // The newest PostScript document must match the expected bytes exactly, prefix included.
  EXPECT_TRUE(documents.back() == std::string(expected.begin(), expected.end()));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  // Once the job ends, its temporary file under the temp path must be gone.
  EXPECT_FALSE(std::filesystem::exists(Paths::temp() / "print.job"));
}

// No prefix is set here, so the printer cannot recognise the document and refuses it. The failure
// must carry the printer's status text and code, and nothing may be spooled.
TEST_F(IppPrintTest, ADocumentThePrinterRefusesFailsTheJobWithItsStatus) {
  test::SenderWorld world(printer->address(), "_ipp._tcp.", 1, "ipp/print");
  auto before = keptDocuments();
  auto sender = IppJobSender::sharedInstance();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure,
            "The printer refused the job: Unsupported document-format mimeMediaType value. (IPP status 0x040B)");
  EXPECT_EQ(keptDocuments(), before);
}

// The second printer lists only PDF and PWG raster formats. The job must fail with the printer's
// title before any request goes out, with no file left on that printer.
TEST_F(IppPrintTest, APrinterThatTakesNoPrinterLanguageIsNamedBeforeAnyPageIsConverted) {
  test::PeerProcess* documentsOnly = pdfPrinter->peer();
  ASSERT_TRUE(documentsOnly) << pdfPrinter->error();
  test::SenderWorld world(documentsOnly->address(), "_ipp._tcp.", 1, "ipp/print");
  world.printer->setTitle("Office PDF Printer");
  auto sender = IppJobSender::sharedInstance();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure,
            "\"Office PDF Printer\" takes only PDF and PWG raster documents, not the printer language this program "
            "sends to it.");
  EXPECT_TRUE(world.manager->requests.empty());
  EXPECT_TRUE(documentsOnly->files("jobs").empty());
}

// Only the presence of a failure is checked here, not its wording.
TEST_F(IppPrintTest, AWrongResourcePathIsAFailure) {
  test::SenderWorld world(printer->address(), "_ipp._tcp.", 1, "no/such/printer");
  world.library->prefix = "%!PS-Adobe-3.0\n";
  auto sender = IppJobSender::sharedInstance();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  ASSERT_TRUE(world.manager->failure.has_value());
}

}  // namespace
}  // namespace quorlane

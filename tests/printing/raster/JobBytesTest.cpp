// Whole jobs through the raw sender and the real drivers, portrait and
// landscape, in every row form the drivers ask for: what reaches the printer
// is byte for byte what the same driver writes when it reads the rendered
// pages a pixel at a time.

#include <gtest/gtest.h>


#include "connectivity/senders/WiFiJobSender.h"
#include "integration/support/DocumentPages.h"
#include "integration/support/RawJobListener.h"
#include "integration/support/SenderHarness.h"
#include "printing/drivers/DriverConnection.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

// A page read a pixel at a time, turned for landscape as a driver sees it.
class PlainPageSource : public DriverPageSource {
 public:
  // Driver page source built from one rendered image, with no caching or banding, to serve as the
  // reference for the rows that a driver reads.
  PlainPageSource(gfx::Image image, bool landscape) : image_(std::move(image)), landscape_(landscape) {}
  void getPageWidth(int32_t& width, int32_t& height) override {
    // Landscape swaps the reported sizes, so a 1100×850 image reads as 850 wide and 1100 tall.
    width = landscape_ ? image_.height() : image_.width();
    height = landscape_ ? image_.width() : image_.height();
  }
  void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) override {
    int32_t width = 0, height = 0;
    getPageWidth(width, height);
    for (int32_t x = 0; x < width; ++x) {
      // Landscape row r is image column r, read from the bottom row up, so x = 0 takes the image's
      // last row: a quarter turn clockwise.
      const uint32_t p = landscape_ ? image_.pixel(row, image_.height() - 1 - x) : image_.pixel(x, row);
      const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
      // Integer luma in thousandths, truncated: pure red 255 gives 299 × 255 / 1000 = 76.
      const auto luma = uint8_t((299 * r + 587 * g + 114 * b) / 1000);
      if (colorMode == kColorModeGrey) {
        // Grey is one byte a pixel and inverted, so white paper gives 0.
        buffer[x] = uint8_t(255 - luma);
      } else if (colorMode == kColorModeMonochrome) {
        // Monochrome keeps three bytes a pixel, as RGB does, all set to the luma.
        std::fill_n(buffer + 3 * x, 3, luma);
      } else {
        buffer[3 * x] = r;
        buffer[3 * x + 1] = g;
        buffer[3 * x + 2] = b;
      }
    }
  }
  std::shared_ptr<gfx::Image> getUIImage() override { return std::make_shared<gfx::Image>(image_); }

 private:
  gfx::Image image_;
  bool landscape_;
};

// Appends every buffered write in order, and flush always reports success, so bytes holds
// everything the driver wrote across all the pages given to it.
class CapturingConnection : public DriverConnection {
 public:
  std::vector<uint8_t> bytes;
  void writeBuffered(std::span<const uint8_t> data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
  bool flush() override { return true; }
};

TEST(JobBytesTest, TheSenderDeliversWhatTheDriverWritesFromThePlainPages) {
  test::TempDir folder;
  const auto document = folder.path() / "Bars.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  auto hplip = std::make_shared<Hplip>();
  auto gutenprint = std::make_shared<Gutenprint>();
  struct Case {
    const char* name;
    std::shared_ptr<HXDriverLibrary> library;
    std::string driver;
    int64_t color;
  };
  const Case cases[] = {
      {"PCL mono", hplip, std::string(HplipDriverStrings::kPcl5e), 1},
      {"PCL colour", hplip, std::string(HplipDriverStrings::kPcl5c), 2},
      {"Gutenprint grey", gutenprint, HXPrinter::composeDriver(HXPrinter::kLibraryGutenprint, "pcl-g_5e", "Generic PCL 5e"), 0},
  };
  for (const Case& c : cases) {
    for (bool landscape : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (landscape ? ", landscape" : ", portrait"));
      // Letter at 100 dpi; a landscape job renders its pages wide.
      const gfx::Size size = landscape ? gfx::Size{1100, 850} : gfx::Size{850, 1100};
      std::vector<gfx::Image> pages = test::pdfPages(document, size);
      // A photo page follows the PDF's pages, so that the job mixes both kinds.
      pages.push_back(test::photoPage(folder.path(), size));

      test::RawJobListener listener;
      test::SenderWorld world(listener.address(), "_pdl-datastream._tcp.", 2);
      world.useDriver(c.library, c.driver);
      world.printer->profile()->setColor(c.color);
      world.printer->profile()->setLandscape(landscape);
      world.manager->documentPages = pages;
      auto sender = std::make_shared<WiFiJobSender>();
      test::startJob(*sender, int64_t(pages.size()));
      // The job is given up to 120 seconds to finish, and the test then requires that it ended
      // without a failure.
      ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(120)));
      ASSERT_EQ(world.manager->failure, std::nullopt);
      const std::vector<uint8_t> received = listener.bytes();

      auto connection = std::make_shared<CapturingConnection>();
      // One snapshot of the printer is shared by every reference page.
      auto printer = world.printer->snapshot();
      // The reference runs the whole page list twice, in order, so the job sent through the
      // listener must hold two complete passes in that sequence.
      for (int copy = 0; copy < 2; ++copy) {
        for (const gfx::Image& page : pages) {
          auto source = std::make_shared<PlainPageSource>(page, landscape);
          // The printer, source and connection are set for each page and cleared afterwards, while
          // the one connection gathers the output of every page.
          c.library->setPrinter(printer);
          c.library->setPageSource(source);
          c.library->setConnection(connection);
          ASSERT_TRUE(c.library->print()) << c.library->error().value_or("");
          c.library->setPageSource({});
          c.library->setConnection(nullptr);
          c.library->setPrinter(nullptr);
        }
      }
      // Requiring real output keeps two empty streams from passing the comparison below.
      ASSERT_GT(connection->bytes.size(), 1000u);
      EXPECT_TRUE(received == connection->bytes) << received.size() << " bytes against " << connection->bytes.size();
    }
  }
}

}  // namespace
}  // namespace quorlane

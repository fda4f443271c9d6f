/*
 * Drives the HPLIP adapter end to end with an in-memory page source and connection, then decodes
 * the captured bytes as PCL to check what reached the printer. makePrinter turns a PrinterSetup
 * into a printer and profile. The fixture's printPage attaches printer, page source and
 * connection, calls print(), and detaches them again. Cases cover page geometry and pixels, paper,
 * tray, colour and quality choices, failure reasons, the lists filled from a device, and model
 * lookup through the ijs_hplip.dat model map.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kits/hp/Halftone.h"
#include "platform/kits/hp/KitTestSupport.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/drivers/PlatformServices.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/CapturingLogSink.h"
#include "support/PclRasterReader.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::TestPage;

// Serves a page held in memory, the way the Wi-Fi sender serves a rendered one.
class MemoryPageSource : public DriverPageSource {
 public:
  explicit MemoryPageSource(TestPage page) : page_(std::move(page)) {}
  // Called after each row is served, letting a test act partway through a page.
  std::function<void(int32_t row)> onRow;

  void getPageWidth(int32_t& width, int32_t& height) override {
    width = page_.width;
    height = page_.height;
  }
  // Each row is width pixels of 3 bytes, so the adapter's buffer must hold width * 3 bytes. Any
  // colour mode other than RGB fails the test.
  void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) override {
    EXPECT_EQ(colorMode, kColorModeRGB);
    std::memcpy(buffer, page_.row(row), size_t(page_.width) * 3);
    if (onRow) onRow(row);
  }
  std::shared_ptr<gfx::Image> getUIImage() override { return nullptr; }

 private:
  TestPage page_;
};

// Keeps every written byte. flush is counted and answers flushSucceeds, so a test can make the
// final write fail.
class MemoryConnection : public DriverConnection {
 public:
  std::vector<uint8_t> bytes;
  int flushes = 0;
  bool flushSucceeds = true;

  void writeBuffered(std::span<const uint8_t> data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
  bool flush() override {
    ++flushes;
    return flushSucceeds;
  }
};

struct PrinterSetup {
  // By default: the generic monochrome PCL driver with no paper, tray or quality.
  std::string driver = std::string(HplipDriverStrings::kPcl5e);
  std::optional<std::string> paper;  // kit paper code
  bool customPaper = false;
  int32_t customWidth = 2160, customHeight = 2790;
  std::optional<std::string> bin;
  int64_t color = 0;
  std::optional<std::string> quality;

  static PrinterSetup with(std::string_view driver, std::optional<std::string> paper = std::nullopt) {
    PrinterSetup setup;
    setup.driver = driver;
    setup.paper = std::move(paper);
    return setup;
  }
  // Each builder returns *this, so a case can chain with(...).customSize(...) or .tray(...).
  PrinterSetup& customSize(int32_t width, int32_t height) {
    customPaper = true;
    customWidth = width;
    customHeight = height;
    return *this;
  }
  PrinterSetup& tray(std::string id) {
    bin = std::move(id);
    return *this;
  }
  PrinterSetup& colour(int64_t choice) {
    color = choice;
    return *this;
  }
};

// The driver goes on both the printer and its profile. Custom width and height are written even
// without a paper. Colour and quality are always written, nullopt included.
std::shared_ptr<const HXPrinter> makePrinter(const PrinterSetup& setup) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setDriver(setup.driver);
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(setup.driver);
  if (setup.paper) {
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(setup.paper);
    paper->setCustom(setup.customPaper);
    profile->setPaper(paper);
  }
  profile->setCustomWidth(setup.customWidth);
  profile->setCustomHeight(setup.customHeight);
  if (setup.bin) {
    auto bin = std::make_shared<HXBin>();
    bin->setServerId(setup.bin);
    profile->setBin(bin);
  }
  profile->setColor(setup.color);
  profile->setQuality(setup.quality);
  printer->setProfile(profile);
  return printer;
}

class HplipTest : public ::testing::Test {
 protected:
  std::shared_ptr<Hplip> hplip_ = std::make_shared<Hplip>();
  std::shared_ptr<MemoryConnection> connection_ = std::make_shared<MemoryConnection>();

  // One page through the adapter as a sender runs it.
  bool printPage(const PrinterSetup& setup, std::shared_ptr<MemoryPageSource> source) {
    hplip_->setPrinter(makePrinter(setup));
    hplip_->setPageSource(source);
    hplip_->setConnection(connection_);
    const bool printed = hplip_->print();
    // Detaching leaves the adapter holding neither page nor connection between cases. The bytes
    // stay on the fixture's connection for printed().
    hplip_->setPageSource({});
    hplip_->setConnection(nullptr);
    return printed;
  }
  // Parses everything the connection received into PJL lines and PCL pages.
  test::PclDocument printed() const { return test::readPcl(connection_->bytes); }
};

TEST_F(HplipTest, PrintsAPageThatReadsBackAsRendered) {
  struct Case {
    PrinterSetup setup;
    int width, height;
    int pageSizeCode, paperSource;
    bool color;
  };
  // 2480 x 3508 and 2550 x 3300 are A4 and 8.5 x 11 inches at the expected 300 dpi. The A4 case on
  // tray 4 is expected as page size code 26 from source 4. The colour case with no tray is
  // expected as code 2 from source 7.
  const Case cases[] = {
      {PrinterSetup::with(HplipDriverStrings::kPcl5e, "1").tray("4"), 2480, 3508, 26, 4, false},
      {PrinterSetup::with(HplipDriverStrings::kPcl5c, "0").colour(2), 2550, 3300, 2, 7, true},
  };
  for (const auto& c : cases) {
    // The connection is shared across cases, so its bytes and flush count are reset first.
    connection_->bytes.clear();
    connection_->flushes = 0;
    const TestPage page = test::makeTestPage(c.width, c.height);
    ASSERT_TRUE(printPage(c.setup, std::make_shared<MemoryPageSource>(page)));
    EXPECT_EQ(hplip_->error(), std::nullopt);
    EXPECT_EQ(connection_->flushes, 1);
    const auto document = printed();
    ASSERT_EQ(document.error, "");
    ASSERT_EQ(document.pages.size(), 1u);
    const auto& out = document.pages[0];
    EXPECT_EQ(out.pageSizeCode, c.pageSizeCode);
    EXPECT_EQ(out.paperSource, c.paperSource);
    EXPECT_EQ(out.resolution, 300);
    ASSERT_EQ(out.color, c.color);
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    PlatformServices services(*hplip_);
    const apdk::Halftone halftone(services);
    // Mismatches are counted rather than asserted per pixel, so a bad page gives one message
    // instead of millions.
    int64_t wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Columns within logicalOffset of either edge lie off the logical page and must stay
        // blank: white in colour, no black dot in monochrome.
        const bool onLogicalPage = x >= out.logicalOffset && x < out.width - out.logicalOffset;
        const uint8_t* in = page.at(x, y);
        if (c.color) {
          const uint8_t white[3] = {255, 255, 255};
          wrong += std::memcmp(out.rgb(x, y), onLogicalPage ? in : white, 3) != 0;
        } else {
          // Monochrome output must match the kit's own halftone decision for the same RGB at the
          // same x, y, so the dither pattern has to line up with the page position.
          wrong += out.black(x, y) != (onLogicalPage && halftone.isBlack(in[0], in[1], in[2], x, y));
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(HplipTest, PrintsOnTheProfilePaperOrLetterWhenTheDeviceRefusesIt) {
  struct Case {
    const char* name;
    PrinterSetup setup;
    int pageSizeCode;
    std::vector<std::string> customPjl;
  };
  constexpr std::string_view kLaserJet1200 = "HP LaserJet 1200,1,LJ1200";
  // The 600 x 40 page is smaller than any paper. On the letter-class device, A3 and no paper are
  // both expected as code 2, A4 as 26, and the custom 1000 x 1500 size as code 101 with PJL width
  // and length lines.
  const Case cases[] = {
      {"A4 on a letter-class device", PrinterSetup::with(kLaserJet1200, "1"), 26, {}},
      {"A3 on a letter-class device", PrinterSetup::with(kLaserJet1200, "11"), 2, {}},
      {"no paper", PrinterSetup::with(kLaserJet1200), 2, {}},
      {"custom 1000 x 1500", PrinterSetup::with(kLaserJet1200, "17").customSize(1000, 1500), 101,
       {"@PJL SET PAPERWIDTH=2835", "@PJL SET PAPERLENGTH=4252"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connection_->bytes.clear();
    // A small page: the paper decides where it lands, not the raster size.
    ASSERT_TRUE(printPage(c.setup, std::make_shared<MemoryPageSource>(test::makeTestPage(600, 40))));
    const auto document = printed();
    ASSERT_EQ(document.error, "");
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pages[0].pageSizeCode, c.pageSizeCode);
    for (const auto& line : c.customPjl) {
      EXPECT_NE(std::find(document.pjl.begin(), document.pjl.end(), line), document.pjl.end()) << line;
    }
  }
}

TEST_F(HplipTest, ColourChoiceSelectsTheKitColourMode) {
  struct Case {
    std::string driver;
    int64_t color;
    bool expectColor;
  };
  const Case cases[] = {
      {std::string(HplipDriverStrings::kPcl5c), 0, true},   // the device's own choice
      {std::string(HplipDriverStrings::kPcl5c), 1, false},
      {std::string(HplipDriverStrings::kPcl5c), 2, true},
      {std::string(HplipDriverStrings::kPcl5e), 2, false},  // a monochrome device stays grey
  };
  // Only the colour-capable kPcl5c driver can give colour, and choice 1 turns it off there.
  for (const auto& c : cases) {
    connection_->bytes.clear();
    ASSERT_TRUE(printPage(PrinterSetup::with(c.driver, "0").colour(c.color), std::make_shared<MemoryPageSource>(test::makeTestPage(2550, 30))));
    const auto document = printed();
    ASSERT_EQ(document.pages.size(), 1u) << document.error;
    EXPECT_EQ(document.pages[0].color, c.expectColor) << c.driver << " colour " << c.color;
  }
}

TEST_F(HplipTest, TheQualityChoiceSetsThePrintResolution) {
  // The quality keys are those the printer's quality list offers; the page
  // is rendered at the printer's 300 dpi whatever the choice.
  const std::pair<std::optional<std::string>, int> cases[] = {
      {std::nullopt, 300}, {"def", 300}, {"0", 300}, {"1", 300}, {"2", 600}, {"3", 600}, {"4", 300}};
  // Only the keys 2 and 3 are expected to give 600. Nullopt, def, 0, 1 and 4 stay at 300. Each
  // choice must show both in the page header and in the PJL RESOLUTION line.
  for (const auto& [quality, resolution] : cases) {
    connection_->bytes.clear();
    PrinterSetup setup = PrinterSetup::with(HplipDriverStrings::kPcl5e, "0");
    setup.quality = quality;
    ASSERT_TRUE(printPage(setup, std::make_shared<MemoryPageSource>(test::makeTestPage(2550, 30))));
    const auto document = printed();
    ASSERT_EQ(document.pages.size(), 1u) << document.error;
    EXPECT_EQ(document.pages[0].resolution, resolution) << quality.value_or("none");
    const std::string pjl = "@PJL SET RESOLUTION=" + std::to_string(resolution);
    EXPECT_NE(std::find(document.pjl.begin(), document.pjl.end(), pjl), document.pjl.end()) << quality.value_or("none");
  }
}

TEST_F(HplipTest, FailsThePageWithTheReason) {
  // Every failure is expected in the log under printPages with the same text print leaves in
  // error().
  auto log = test::CapturingLogSink::install();
  struct Case {
    const char* name;
    PrinterSetup setup;
    TestPage page;
    bool stopAtRow10;
    bool flushFails;
    std::string error;
    bool jobClosed;  // the kit's end of job still reached the connection
  };
  // An unknown device fails at selection. An empty page and an oversized custom size fail while
  // the job is set up, carrying the kit's hexadecimal status, and none of these three reach the
  // end of job. A stop at row 10 and a failing flush fail after data has gone out, so the output
  // still ends with the universal exit.
  const Case cases[] = {
      {"unknown device", PrinterSetup::with("Some printer,1,No such device"), test::makeTestPage(2550, 20), false,
       false, "SelectDevice failed", false},
      {"empty page", PrinterSetup{}, test::makeTestPage(0, 0), false, false, "Error initializing job: 0x2", false},
      {"custom size the device cannot take",
       PrinterSetup::with("HP LaserJet 1200,1,LJ1200", "17").customSize(3000, 4000), test::makeTestPage(2550, 20),
       false, false, "Error initializing job: 0x5", false},
      {"stopped", PrinterSetup{}, test::makeTestPage(2550, 40), true, false, "Stopped", true},
      {"write failure", PrinterSetup{}, test::makeTestPage(2550, 20), false, true, "Error writing to the printer",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connection_->bytes.clear();
    connection_->flushes = 0;
    connection_->flushSucceeds = !c.flushFails;
    auto source = std::make_shared<MemoryPageSource>(c.page);
    if (c.stopAtRow10) {
      // Stops the adapter from inside the page source while row 10 of the 40-row page is being
      // served.
      source->onRow = [this](int32_t row) {
        if (row == 10) hplip_->stop();
      };
    }
    EXPECT_FALSE(printPage(c.setup, source));
    EXPECT_EQ(hplip_->error(), c.error);
    // Only the write-failure case gets as far as flushing.
    EXPECT_EQ(connection_->flushes, c.flushFails ? 1 : 0) << "a failed page is not flushed";
    const auto document = printed();
    EXPECT_EQ(document.closesWithUniversalExit, c.jobClosed);
    EXPECT_TRUE(log->contains("printPages: An error occurred: " + c.error));
  }
}

TEST_F(HplipTest, FillsPapersTraysAndQualitiesFromTheDevice) {
  // The default paper follows the locale: en_US gives paper 0, de_DE gives paper 1, the A4 entry.
  test::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  HXPrinter printer;
  printer.setDriver("HP LaserJet 1200,1,LJ1200");
  ASSERT_TRUE(hplip_->setDriverDetails(printer));
  std::vector<std::string> titles;
  for (const auto& paper : printer.papers()) titles.push_back(*paper->title());
  const std::vector<std::string> expected{
      "Letter", "Legal", "Executive", "A4", "A5", "A6", "Photo", "Photo 5x7", "Photo 4x8", "Photo 4x12", "B5",
      "Oufuku-Hagaki", "Hagaki", "Flsa", "Number 10 Envelope", "A2 Envelope", "C6 Envelope", "DL Envelope",
      "Japanese Envelope #3", "Japanese Envelope #4", "Japanese card (3.5 in. x 5 in.)", "Custom size"};
  EXPECT_EQ(titles, expected);
  // A4 is the fourth entry, with id 1 and 2100 x 2970, its size in tenths of a millimetre. The
  // closing Custom size entry has id 17, no width and the custom flag.
  const auto& a4 = *printer.papers()[3];
  EXPECT_EQ(a4.serverId(), "1");
  EXPECT_EQ(a4.width(), 2100);
  EXPECT_EQ(a4.height(), 2970);
  EXPECT_FALSE(a4.custom());
  const auto& custom = *printer.papers().back();
  EXPECT_EQ(custom.serverId(), "17");
  EXPECT_EQ(custom.width(), 0);
  EXPECT_TRUE(custom.custom());
  EXPECT_EQ(printer.defaultPaperId(), "0");
  // The fourth of the eight trays has id 4, the tray the first print test selects.
  ASSERT_EQ(printer.bins().size(), 8u);
  EXPECT_EQ(printer.bins()[3]->serverId(), "4");
  EXPECT_EQ(printer.bins()[3]->title(), "Lower");
  EXPECT_EQ(printer.qualities().size(), 7u);
  EXPECT_EQ(printer.qualities()["3"], "Highres Photo");
  EXPECT_TRUE(printer.hasColor());

  test::ScopedEnv elsewhere("LC_ALL", "de_DE.UTF-8");
  ASSERT_TRUE(hplip_->setDriverDetails(printer));
  EXPECT_EQ(printer.defaultPaperId(), "1");
  EXPECT_EQ(printer.papers().size(), expected.size()) << "papers are replaced, not added";

  // Tabloid-class devices take A3.
  printer.setDriver(std::string(HplipDriverStrings::kPcl5c));
  ASSERT_TRUE(hplip_->setDriverDetails(printer));
  // The fifth entry becomes A3 here, where the LJ1200 list has A5.
  EXPECT_EQ(*printer.papers()[4]->title(), "A3");

  // An unknown device fails selection, and the failure is expected in error() and in the log under
  // setDriverDetails.
  auto log = test::CapturingLogSink::install();
  printer.setDriver("Unknown,1,No such device");
  EXPECT_FALSE(hplip_->setDriverDetails(printer));
  EXPECT_EQ(hplip_->error(), "Error selecting device: 0x3");
  EXPECT_TRUE(log->contains("setDriverDetails: An error occurred: Error selecting device: 0x3"));
}

TEST_F(HplipTest, ResolvesModelTextsThroughTheModelMap) {
  EXPECT_EQ(hplip_->findDriver("HP LaserJet 1200"), "HP LaserJet 1200,1,LJ1200");
  // Lookup ignores case, and the map sends the 1300N to the LJ1200 device's driver string.
  EXPECT_EQ(hplip_->findDriver("hp laserjet 1300N"), "HP LaserJet 1200,1,LJ1200");
  // Host-based lasers take no PCL: the kit has no driver for them.
  for (const char* hostBased : {"HP LaserJet 1018", "HP LaserJet 1020", "HP LaserJet 1022nw"}) {
    EXPECT_EQ(hplip_->findDriver(hostBased), std::nullopt) << hostBased;
  }
  EXPECT_EQ(hplip_->findDriver("HP Color LaserJet CP2025dn"), "HP Color LaserJet CP2025,1,Color LaserJet CP2025");
  EXPECT_EQ(hplip_->findDriver("HP DeskJet 3630"), std::nullopt);
  EXPECT_EQ(hplip_->findDriver("HP LaserJet"), std::nullopt) << "the generic devices are not model texts";

  // The generic driver strings name devices the kit has.
  EXPECT_EQ(hplip_->pcl5e(), HplipDriverStrings::kPcl5e);
  EXPECT_EQ(hplip_->pcl5c(), HplipDriverStrings::kPcl5c);
  // modelForKeyword maps the two generic keywords to the device parts of the two generic driver
  // strings.
  EXPECT_EQ(hplip_->modelForKeyword("HP LaserJet"), HXPrinter::driverCode(hplip_->pcl5e()));
  EXPECT_EQ(hplip_->modelForKeyword("HP Color LaserJet"), HXPrinter::driverCode(hplip_->pcl5c()));

  // Through the registry: HP lasers come here, HP inkjets fall through to the
  // generic driver while no other library claims them.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip_);
  EXPECT_EQ(HXDriverLibrary::driverForModel("Hewlett-Packard LaserJet 1200"), "HP LaserJet 1200,1,LJ1200");
  EXPECT_EQ(HXDriverLibrary::driverForModel("HP DeskJet 3820"), HplipDriverStrings::kPcl5e);
  // With the Gutenprint adapter in place the inkjet gets a real inkjet driver;
  // the laser stays with the maker's adapter.
  const auto gutenprint = std::make_shared<Gutenprint>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, gutenprint);
  const auto inkjet = HXDriverLibrary::driverForModel("HP DeskJet 3820");
  EXPECT_EQ(HXPrinter::driverLibrary(inkjet), HXPrinter::kLibraryGutenprint) << inkjet;
  EXPECT_EQ(HXDriverLibrary::driverForModel("HP LaserJet 1200"), "HP LaserJet 1200,1,LJ1200");
  // An empty pointer clears the code, so the real Gutenprint adapter does not linger in the
  // process-wide registry for later tests.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, {});

  std::vector<std::string> drivers;
  hplip_->populateDrivers(drivers);
  ASSERT_FALSE(drivers.empty());
  // The 1200 comes first. Aliases such as the 1300n keep their own title on the LJ1200 device, no
  // entry uses the host-based LJ1020, and every string carries library code 1.
  EXPECT_EQ(drivers.front(), "HP LaserJet 1200,1,LJ1200");
  EXPECT_NE(std::find(drivers.begin(), drivers.end(), "HP LaserJet 1300n,1,LJ1200"), drivers.end());
  for (const auto& driver : drivers) EXPECT_EQ(driver.find("LJ1020"), std::string::npos) << driver;
  for (const auto& driver : drivers) EXPECT_EQ(HXPrinter::driverLibrary(driver), 1) << driver;
}

TEST_F(HplipTest, ReadsTheModelMapLineByLine) {
  test::TempDir resources;
  // Points resource lookup at a temporary directory, so the test controls the model map.
  test::ScopedEnv env("QUORLANE_RESOURCES", resources.path().string());
  // Each data line holds keywords before a bar, separated by semicolons, then the device. Later
  // fields are ignored, whitespace and the carriage return are trimmed, and lines without a bar or
  // with nothing in them are skipped.
  test::writeFile(resources / "ijs_hplip.dat",
                  "HP LaserJet 4000|HP LaserJet 4000\n"  // the header, never read as data
                  "  HP LaserJet 4000;My Laser|HP LaserJet 4000|ignored  \r\n"
                  "no keyword\n"
                  "\n"
                  "MY LASER|HP LaserJet 5100\n");
  EXPECT_EQ(hplip_->resolveModel("my laser"), "HP LaserJet 5100") << "a later line wins";
  EXPECT_EQ(hplip_->resolveModel("HP LaserJet 4000"), "HP LaserJet 4000");
  EXPECT_EQ(hplip_->resolveModel("no keyword"), std::nullopt);
  std::vector<std::string> drivers;
  hplip_->populateDrivers(drivers);
  // The line naming HP LaserJet 4000 and My Laser gives two drivers on device LJ4000, each titled
  // by its own keyword. MY LASER gives a third on LJ5100, so the list keeps both My Laser lines
  // even though lookup answers the later one.
  EXPECT_EQ(drivers, (std::vector<std::string>{"HP LaserJet 4000,1,LJ4000", "My Laser,1,LJ4000", "MY LASER,1,LJ5100"}));

  // With the file gone, lookup and the list come back empty, so the test expects no map kept from
  // an earlier read.
  std::filesystem::remove(resources / "ijs_hplip.dat");
  EXPECT_EQ(hplip_->findDriver("HP LaserJet 4000"), std::nullopt);
  drivers.clear();
  hplip_->populateDrivers(drivers);
  EXPECT_TRUE(drivers.empty());
}

TEST(HplipTitleTest, TitlesFollowTheModelFamily) {
  // A family prefix becomes the family name before the number, as LJ1020 becomes HP LaserJet 1020.
  // Any other model only gains the HP prefix, as Generic becomes HP Generic.
  const std::pair<const char*, const char*> cases[] = {
      {"DJ3600", "HP DeskJet 3600"},         {"LJ1020", "HP LaserJet 1020"},
      {"OJ8600", "HP OfficeJet 8600"},       {"PS7660", "HP PhotoSmart 7660"},
      {"AP2100", "HP Apollo 2100"},          {"Generic", "HP Generic"},
      {"Color LaserJet 4700", "HP Color LaserJet 4700"},
  };
  for (const auto& [model, title] : cases) EXPECT_EQ(Hplip::driverTitleFromModel(model), title);
}

}  // namespace
}  // namespace quorlane

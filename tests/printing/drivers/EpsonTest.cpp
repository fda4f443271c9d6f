/*
 * Tests the Epson adapter in four areas: model lookup against its model list, reading that list
 * from the resources directory, the resolution, papers and qualities it gives a printer, and whole
 * pages written as ESC/P-R and parsed back. Page tests build a printer and profile from a Job with
 * makePrinter, print one page from a MemoryPageSource into a MemoryConnection through printPage,
 * then decode connection_->bytes with readEscpr. The fixture gives each test a fresh Epson and
 * connection, so a test that prints several times must clear the bytes itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "printing/drivers/Epson.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/DriverTestDoubles.h"
#include "support/EscprReader.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::EscprDocument;
using test::MemoryConnection;
using test::MemoryPageSource;
using test::TestPage;

// The defaults make an empty Job {} a Stylus C88 job at 360 dpi with colour mode 0, no quality and
// paper "15".
struct Job {
  std::string model = "Stylus C88";
  int32_t dpi = 360;
  int64_t color = 0;
  std::optional<std::string> quality;
  std::optional<std::string> paper = "15";  // 3.5 x 5 in
};

// The composed driver string, built from the Epson library key, the model and the title "Epson " +
// model, goes on both the printer and its profile. A Job whose paper is nullopt leaves the profile
// without a paper.
std::shared_ptr<HXPrinter> makePrinter(const Job& job) {
  auto printer = std::make_shared<HXPrinter>();
  const auto driver = HXPrinter::composeDriver(HXPrinter::kLibraryEpson, job.model, "Epson " + job.model);
  printer->setDriver(driver);
  printer->setDpi(job.dpi);
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(driver);
  if (job.paper) {
    auto paper = std::make_shared<HXPaper>();
    paper->setServerId(job.paper);
    profile->setPaper(paper);
  }
  profile->setColor(job.color);
  profile->setQuality(job.quality);
  printer->setProfile(profile);
  return printer;
}

class EpsonTest : public ::testing::Test {
 protected:
  std::shared_ptr<Epson> epson_ = std::make_shared<Epson>();
  std::shared_ptr<MemoryConnection> connection_ = std::make_shared<MemoryConnection>();

  // connection_ keeps every byte written until a test clears it, so printed() sees all pages
  // printed since then.
  bool printPage(const Job& job, const std::shared_ptr<MemoryPageSource>& source) {
    return test::printOnePage(*epson_, makePrinter(job), source, connection_);
  }
  EscprDocument printed() const { return test::readEscpr(connection_->bytes); }
};

TEST_F(EpsonTest, FindsModelsOfTheModelList) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"EPSON Stylus C88", "Epson Stylus C88,2,Stylus C88"},
      // The printer's own spelling is kept.
      {"epson STYLUS c88", "Epson STYLUS c88,2,STYLUS c88"},
      {"Stylus C88", "Epson Stylus C88,2,Stylus C88"},
      {"EPSON WF-C5790", "Epson WF-C5790,2,WF-C5790"},
      // Nothing after the maker: looked up as it stands, and not listed.
      {"EPSON ", std::nullopt},
      {"EPSON", std::nullopt},
      {"EPSON Stylus C99", std::nullopt},
  };
  // A found model gives "Epson <model>,2,<model>", with the text after the maker kept as written.
  for (const auto& [model, driver] : cases) EXPECT_EQ(epson_->findDriver(model), driver) << model;
}

TEST_F(EpsonTest, ResolvesEpsonModelsOnceRegistered) {
  // The registration is removed again on the next lines, so later tests never resolve models
  // through this fixture's epson_.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryEpson, epson_);
  EXPECT_EQ(HXDriverLibrary::driverForModel("EPSON ET-2750"), "Epson ET-2750,2,ET-2750");
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryEpson, {});
}

TEST_F(EpsonTest, ReadsTheModelFileLineByLine) {
  test::TempDir resources;
  // "XP-2" has three parts and "XP-3" has one, so both are dropped; the "header" and "name,dpi"
  // rows are not listed either.
  test::writeFile(resources / "ijs_epson.dat",
                  "header\nname,dpi\nXP-1,360\nXP-2,300,extra\nXP-3\n XP-4 ,300\nxp-5,360\n");
  test::ScopedEnv env("QUORLANE_RESOURCES", resources.path().string());
  Epson epson;
  std::vector<std::string> drivers;
  epson.populateDrivers(drivers);
  // Lines with other than two parts are skipped; parts are not trimmed.
  EXPECT_EQ(drivers, (std::vector<std::string>{"Epson XP-1,2,XP-1", "Epson  XP-4 ,2, XP-4 ", "Epson xp-5,2,xp-5"}));
  // "XP-5" finds the "xp-5" row and " xp-4 " finds " XP-4 ", so case is ignored but the spaces
  // must match.
  ASSERT_TRUE(epson.getModelData("XP-5"));
  EXPECT_EQ(epson.getModelData("XP-5")->name, "xp-5");
  EXPECT_EQ(epson.getModelData(" xp-4 ")->dpi, 300);

  test::TempDir empty;
  // When the resources directory lacks the model file, nothing is listed and even the Stylus C88
  // is not found.
  test::ScopedEnv none("QUORLANE_RESOURCES", empty.path().string());
  Epson withoutFile;
  drivers.clear();
  withoutFile.populateDrivers(drivers);
  EXPECT_TRUE(drivers.empty());
  EXPECT_EQ(withoutFile.findDriver("EPSON Stylus C88"), std::nullopt);
}

TEST_F(EpsonTest, GivesPrintersThePapersOfTheirResolution) {
  // Each model brings its own resolution: 300 dpi for the WF-C5790 and 360 for the Stylus C88.
  for (const auto& [model, dpi] : {std::pair{"WF-C5790", 300}, std::pair{"Stylus C88", 360}}) {
    HXPrinter printer;
    printer.setDriver(HXPrinter::composeDriver(HXPrinter::kLibraryEpson, model, model));
    ASSERT_TRUE(epson_->setDriverDetails(printer)) << model;
    EXPECT_EQ(printer.dpi(), dpi);
    EXPECT_TRUE(printer.hasColor());
    // Ids 0 to 43 and 61 to 70: never the user-defined size or the unnamed rows.
    ASSERT_EQ(printer.papers().size(), 54u);
    const auto& a4 = printer.papers().front();
    EXPECT_EQ(a4->serverId(), "0");
    EXPECT_EQ(a4->title(), "A4  210x297 mm");
    // The same four values are expected at 300 and 360 dpi, so these paper sizes don't follow the
    // printer's resolution.
    EXPECT_EQ(std::tuple(a4->displayWidth(), a4->displayHeight(), a4->width(), a4->height()),
              std::tuple(2099, 2969, 2150, 3048))
        << model;
    for (const auto& paper : printer.papers()) {
      const int id = std::stoi(*paper->serverId());
      EXPECT_TRUE(id <= 43 || (id >= 61 && id <= 70)) << id;
    }
    EXPECT_EQ(printer.qualities(), (HXPrinter::Qualities{{"1", "Draft"}, {"2", "Normal"}, {"4", "High"}}));
  }
  HXPrinter unknown;
  unknown.setDriver("Epson Stylus C99,2,Stylus C99");
  // A model missing from the list fails the call.
  EXPECT_FALSE(epson_->setDriverDetails(unknown));
}

TEST_F(EpsonTest, DefaultPaperFollowsTheLocale) {
  HXPrinter printer;
  printer.setDriver("Epson Stylus C88,2,Stylus C88");
  {
    test::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
    epson_->setDriverDetails(printer);
    EXPECT_EQ(printer.defaultPaperId(), "1");
  }
  // The en_US setting went out of scope with its block, so only de_DE is set here, and it picks
  // paper "0", the A4 entry.
  test::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
  epson_->setDriverDetails(printer);
  EXPECT_EQ(printer.defaultPaperId(), "0");
}

TEST_F(EpsonTest, PrintsAPageThatReadsBackAsRendered) {
  // width and height give the rendered page; areaWidth, areaHeight and dpi give the print area the
  // ESC/P-R header must declare; quality is the value it must carry.
  struct Case {
    Job job;
    int width, height;
    int areaWidth, areaHeight, dpi;
    int quality;
  };
  // 3.5 x 5 in borderless: 1111 x 1594 dots at 300 dpi, 1332 x 1912 at 360.
  const Case cases[] = {
      {{"WF-C5790", 300, 0, std::nullopt}, 900, 90, 1111, 1594, 300, 2},  // narrower than the raster
      {{"Stylus C88", 360, 2, "4"}, 1400, 80, 1332, 1912, 360, 4},        // wider: cut at the raster
      {{"Stylus C88", 360, 1, "3"}, 700, 60, 1332, 1912, 360, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // The connection is shared by all cases, so its bytes and flush count are reset for each one.
    connection_->bytes.clear();
    connection_->flushes = 0;
    const TestPage page = test::makeTestPage(c.width, c.height);
    auto source = std::make_shared<MemoryPageSource>(page);
    ASSERT_TRUE(printPage(c.job, source));
    EXPECT_EQ(epson_->error(), std::nullopt);
    EXPECT_EQ(connection_->flushes, 1);
    // Only colour mode 1 asks the page source for monochrome rows; modes 0 and 2 ask for RGB.
    const bool monochrome = c.job.color == 1;
    EXPECT_TRUE(std::all_of(source->colorModes.begin(), source->colorModes.end(), [&](int32_t mode) {
      return mode == (monochrome ? DriverPageSource::kColorModeMonochrome : DriverPageSource::kColorModeRGB);
    }));

    const auto document = printed();
    ASSERT_EQ(document.error, "");
    EXPECT_TRUE(document.leftPacketMode);
    // A whole job sends setj, setq and sttp, then ends the page with endp and the job with endj.
    EXPECT_EQ(document.commands, (std::vector<std::string>{"setj", "setq", "sttp", "endp", "endj"}));
    EXPECT_EQ(std::tuple(document.areaWidth, document.areaHeight, document.dpi),
              std::tuple(c.areaWidth, c.areaHeight, c.dpi));
    // Borderless: the raster overhangs the sheet on every side.
    EXPECT_LT(document.leftMargin, 0);
    EXPECT_LT(document.topMargin, 0);
    EXPECT_EQ(std::tuple(document.mediaType, document.quality, document.monochrome, document.colorPlane),
              std::tuple(0, c.quality, monochrome ? 1 : 0, 1));
    const auto* time = document.remoteCommand("TI");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->parameters, (std::vector<uint8_t>{0x00, 0x07, 0x6C, 1, 1, 1, 1, 1}));  // 1900-01-01 01:01:01
    ASSERT_NE(document.remoteCommand("JE"), nullptr);

    ASSERT_EQ(document.pages.size(), 1u);
    const auto& out = document.pages[0];
    EXPECT_TRUE(out.ended);
    // Every raster pixel inside the rendered page must equal the source, or its luma in
    // monochrome, and every pixel past it must be white. In the second case the 1400-dot page is
    // cut to the 1332-dot raster.
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        const uint8_t* got = out.at(x, y);
        if (x < c.width && y < c.height) {
          const uint8_t* want = page.at(x, y);
          const uint8_t grey = test::luma(want);
          const uint8_t expected[3] = {monochrome ? grey : want[0], monochrome ? grey : want[1],
                                       monochrome ? grey : want[2]};
          ASSERT_EQ(std::memcmp(got, expected, 3), 0) << x << "," << y;
        } else {
          ASSERT_TRUE(got[0] == 0xFF && got[1] == 0xFF && got[2] == 0xFF) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(EpsonTest, StopEndsTheJobWithoutEndingThePage) {
  auto source = std::make_shared<MemoryPageSource>(test::makeTestPage(300, 200));
  // Stopping at row 10 still lets that row be fetched, so 11 colour modes are recorded for rows 0
  // to 10 and no later row is asked for.
  source->onRow = [this](int32_t row) {
    if (row == 10) epson_->stop();
  };
  EXPECT_FALSE(printPage({}, source));
  EXPECT_EQ(epson_->error(), "Stopped");
  EXPECT_EQ(source->colorModes.size(), 11u);
  const auto document = printed();
  ASSERT_EQ(document.error, "");
  // After a stop the job is still closed with endj and flushed once, but endp is never sent, so
  // the page is not ended.
  EXPECT_EQ(document.commands, (std::vector<std::string>{"setj", "setq", "sttp", "endj"}));
  ASSERT_EQ(document.pages.size(), 1u);
  EXPECT_FALSE(document.pages[0].ended);
  EXPECT_EQ(connection_->flushes, 1);

  // The next page starts afresh.
  connection_->bytes.clear();
  EXPECT_TRUE(printPage({}, std::make_shared<MemoryPageSource>(test::makeTestPage(50, 5))));
  EXPECT_EQ(printed().error, "");
}

TEST_F(EpsonTest, PaperWithoutASizeFailsBeforeAnythingIsSent) {
  // The user-defined size has no fixed size to print at.
  EXPECT_FALSE(printPage({"Stylus C88", 360, 0, std::nullopt, "99"}, std::make_shared<MemoryPageSource>(test::makeTestPage(10, 10))));
  EXPECT_EQ(epson_->error(), "Error occurred in SetupJobAttrib");
  EXPECT_TRUE(connection_->bytes.empty());
  EXPECT_EQ(connection_->flushes, 0);
}

TEST_F(EpsonTest, WriteResultsAreLeftToTheConnection) {
  // The first flush fails, yet the page still counts as printed: the result does not depend on
  // flush.
  connection_->failFlush = 1;
  EXPECT_TRUE(printPage({}, std::make_shared<MemoryPageSource>(test::makeTestPage(40, 4))));
  EXPECT_EQ(connection_->flushes, 1);
}

}  // namespace
}  // namespace quorlane

/*
 * Tests how PrintContext picks a printer by keyword or model name and then checks paper sizes,
 * print modes and trays against what that device can do. Each test builds a context over
 * test::MemoryServices, selects a device, then calls setters and reads the state back through
 * getters. A setter that refuses a value returns an error and leaves the earlier setting in place,
 * and the tests check that. Paper sizes come back in inches, so the A4 and custom-size checks
 * scale them to tenths of a millimetre.
 */
#include <gtest/gtest.h>

#include <string>

#include "KitTestSupport.h"
#include "platform/kits/hp/PrintContext.h"

namespace quorlane::apdk {
namespace {

TEST(PrintContextTest, SelectsDevicesByKeywordOrModelName) {
  test::MemoryServices services;
  PrintContext context(services, 0);
  // No model is reported before any device has been selected.
  EXPECT_STREQ(context.printerModel(), "");
  // Matching ignores case: the lower-case keyword still finds the LJ1200 record.
  EXPECT_EQ(context.selectDevice("hp laserjet 1200"), kNoError);
  EXPECT_STREQ(context.printerModel(), "LJ1200");
  EXPECT_EQ(context.selectDevice("HP LaserJet 1020"), kUnsupportedPrinter) << "host-based, no PCL";
  // Printer records keep the model name as their driver code.
  EXPECT_EQ(context.selectDevice("Color LaserJet CP2025"), kNoError);
  EXPECT_STREQ(context.printerModel(), "Color LaserJet CP2025");
  EXPECT_EQ(context.selectDevice("HP DeskJet 3600"), kUnsupportedPrinter);
  // A null name is refused like an unknown model, and the model chosen by the last successful
  // selection stays in place.
  EXPECT_EQ(context.selectDevice(nullptr), kUnsupportedPrinter);
  EXPECT_STREQ(context.printerModel(), "Color LaserJet CP2025");
}

TEST(PrintContextTest, RefusesPapersTheDeviceCannotTake) {
  struct Case {
    const char* device;
    PaperSize paper;
    DriverError expected;
  };
  const Case cases[] = {
      {"HP LaserJet 1200", kA4, kNoError},          {"HP LaserJet 1200", kLegal, kNoError},
      {"HP LaserJet 1200", kA3, kIllegalPaperSize}, {"HP LaserJet 1200", kLedger, kIllegalPaperSize},
      {"HP LaserJet 5100", kA3, kNoError},          {"HP LaserJet 5100", kSuperB, kIllegalPaperSize},
      {"HP LaserJet", kCd5Inch, kIllegalPaperSize}, {"HP LaserJet", kA6WithTearOffTab, kIllegalPaperSize},
      {"HP LaserJet", kCustomSize, kNoError},       {"HP LaserJet", 5, kBadArgument},
  };
  // A fresh context per case keeps one refused paper from affecting the next case.
  for (const auto& c : cases) {
    test::MemoryServices services;
    PrintContext context(services, 0);
    ASSERT_EQ(context.selectDevice(c.device), kNoError);
    // Full bleed is no reason for a warning: the printer clips at its margins.
    EXPECT_EQ(context.setPaperSize(c.paper, true), c.expected) << c.device << " paper " << c.paper;
    // After a refusal the default paper width of 8.5 inches is still reported, so a rejected size
    // never replaces the current one.
    if (c.expected != kNoError) {
      EXPECT_EQ(context.physicalPageWidth(), 8.5f) << "paper kept";
    }
  }
}

TEST(PrintContextTest, ReportsPaperSizesInInches) {
  test::MemoryServices services;
  PrintContext context(services, 0);
  ASSERT_EQ(context.selectDevice("HP LaserJet"), kNoError);
  ASSERT_EQ(context.setPaperSize(kA4, false), kNoError);
  // A4 is 210 by 297 mm; inches times 254 gives tenths of a millimetre, so 2100 and 2970. The int
  // cast truncates, which relies on the float not falling just below those values.
  EXPECT_EQ(static_cast<int>(context.physicalPageWidth() * 254), 2100);
  EXPECT_EQ(static_cast<int>(context.physicalPageHeight() * 254), 2970);
  ASSERT_EQ(context.setPaperSize(kCustomSize, false), kNoError);
  // A custom paper has no width until setCustomSize gives it one.
  EXPECT_EQ(context.physicalPageWidth(), 0);
  EXPECT_EQ(context.setCustomSize(20.0f, 30.0f), kIllegalPaperSize);
  // 1000/254 inches is 100 mm and 1500/254 inches is 150 mm, so the check reads back about 3.937
  // by 5.906 inches.
  EXPECT_EQ(context.setCustomSize(1000 / 254.0f, 1500 / 254.0f), kNoError);
  EXPECT_NEAR(context.physicalPageWidth(), 3.937, 0.001);
  EXPECT_NEAR(context.physicalPageHeight(), 5.906, 0.001);
}

TEST(PrintContextTest, ColourFallsBackToGreyOnMonochromeDevices) {
  test::MemoryServices services;
  PrintContext context(services, 0);
  ASSERT_EQ(context.selectDevice("HP LaserJet 4000"), kNoError);
  Quality quality;
  MediaType media;
  ColorMode color;
  bool deviceText;
  // The out-parameters are filled here before media is passed to selectPrintMode below.
  context.printModeSettings(quality, media, color, deviceText);
  EXPECT_EQ(color, kColorGrey);
  // The colour request is refused, but the quality in the same call still takes effect, as the
  // next reads show.
  EXPECT_EQ(context.selectPrintMode(kQualityBest, media, kColorRgb, false), kColorNotAvailable);
  context.printModeSettings(quality, media, color, deviceText);
  EXPECT_EQ(quality, kQualityBest);
  EXPECT_EQ(color, kColorGrey);
  // The raw value 7 is not an accepted quality, so it is a bad argument rather than an unavailable
  // mode.
  EXPECT_EQ(context.selectPrintMode(7, media, kColorGrey, false), kBadArgument);

  ASSERT_EQ(context.selectDevice("HP Color LaserJet"), kNoError);
  EXPECT_EQ(context.selectPrintMode(kQualityNormal, media, kColorRgb, false), kNoError);
  EXPECT_EQ(context.colorMode(), kColorRgb);
}

TEST(PrintContextTest, TakesOnlyTraysALaserHas) {
  test::MemoryServices services;
  PrintContext context(services, 0);
  EXPECT_EQ(context.mediaSource(), kSourceAuto);
  EXPECT_EQ(context.setMediaSource(kSourceLower), kNoError);
  // Trays a laser lacks are refused, and the lower tray set just before stays selected.
  EXPECT_EQ(context.setMediaSource(kSourceCdDvd), kBadArgument);
  EXPECT_EQ(context.setMediaSource(kSourcePhoto), kBadArgument);
  EXPECT_EQ(context.mediaSource(), kSourceLower);
}

}  // namespace
}  // namespace quorlane::apdk

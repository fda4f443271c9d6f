#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "KitTestSupport.h"
#include "support/PclRasterReader.h"
#include "platform/kits/hp/Halftone.h"
#include "platform/kits/hp/Job.h"
#include "platform/kits/hp/PrintContext.h"
#include "support/TempDir.h"

namespace quorlane::apdk {
namespace {

using test::MemoryServices;
using test::TestPage;

struct JobSetup {
  const char* device = "HP LaserJet";
  PaperSize paper = kA4;
  ColorMode color = kColorGrey;
  Quality quality = kQualityNormal;
  MediaSource source = kSourceAuto;
  float customWidth = 0, customHeight = 0;
};

// Runs the pages through one job the way the adapter does.
std::vector<uint8_t> print(MemoryServices& services, const JobSetup& setup, const std::vector<TestPage>& pages) {
  PrintContext context(services, static_cast<uint32_t>(pages.front().width));
  EXPECT_EQ(context.selectDevice(setup.device), kNoError);
  EXPECT_EQ(context.setPaperSize(setup.paper, true), kNoError);
  if (setup.customWidth > 0) {
    EXPECT_EQ(context.setCustomSize(setup.customWidth, setup.customHeight), kNoError);
  }
  EXPECT_LE(context.selectPrintMode(setup.quality, kMediaPlain, setup.color, false), kNoError);
  EXPECT_EQ(context.setMediaSource(setup.source), kNoError);
  {
    Job job(context);
    EXPECT_EQ(job.constructorStatus(), kNoError);
    for (const auto& page : pages) {
      for (int y = 0; y < page.height; ++y) EXPECT_EQ(job.sendRasters(page.row(y)), kNoError);
      EXPECT_EQ(job.newPage(), kNoError);
    }
  }
  return services.output;
}

// Pixels that differ between the printed page and what the page should look
// like on paper: the halftoned (or exact) input on the logical page, white
// paper outside it.
int64_t mismatches(const test::PclPage& printed, const TestPage& input, const Halftone* halftone) {
  int64_t wrong = 0;
  for (int y = 0; y < input.height; ++y) {
    for (int x = 0; x < input.width; ++x) {
      const bool onLogicalPage = x >= printed.logicalOffset && x < printed.width - printed.logicalOffset;
      const uint8_t* in = input.at(x, y);
      if (halftone) {
        const bool expected = onLogicalPage && halftone->isBlack(in[0], in[1], in[2], x, y);
        wrong += printed.black(x, y) != expected;
      } else {
        const uint8_t white[3] = {255, 255, 255};
        wrong += std::memcmp(printed.rgb(x, y), onLogicalPage ? in : white, 3) != 0;
      }
    }
  }
  return wrong;
}

struct RoundTrip {
  JobSetup setup;
  int width, height;  // input pixels, at the print resolution
  int pageSizeCode, paperSource, resolution;
};

TEST(PclJobTest, PagesReadBackAsTheyWereDrawn) {
  const RoundTrip trips[] = {
      {{"HP LaserJet 4000", kA4, kColorGrey, kQualityNormal, kSourceLower}, 2480, 3508, 26, 4, 300},
      {{"HP Color LaserJet", kLetter, kColorRgb, kQualityNormal, kSourceUpper}, 2550, 3300, 2, 1, 300},
      {{"HP LaserJet", kPhoto, kColorGrey, kQualityBest, kSourceManual}, 2400, 3600, 101, 2, 600},
      {{"HP Color LaserJet 4700", kA6, kColorRgb, kQualityNormal, kSourceEnvelope}, 2480, 3496, 24, 6, 600},
  };
  for (const auto& trip : trips) {
    SCOPED_TRACE(std::string(trip.setup.device) + " paper " + std::to_string(trip.setup.paper));
    MemoryServices services;
    const TestPage page = test::makeTestPage(trip.width, trip.height);
    const auto document = test::readPcl(print(services, trip.setup, {page}));
    ASSERT_EQ(document.error, "");
    ASSERT_EQ(document.pages.size(), 1u);
    const auto& printed = document.pages[0];
    EXPECT_EQ(printed.pageSizeCode, trip.pageSizeCode);
    EXPECT_EQ(printed.paperSource, trip.paperSource);
    EXPECT_EQ(printed.resolution, trip.resolution);
    EXPECT_EQ(printed.color, trip.setup.color == kColorRgb);
    ASSERT_EQ(printed.width, trip.width);
    ASSERT_EQ(printed.height, trip.height);
    const Halftone halftone(services);
    EXPECT_EQ(mismatches(printed, page, printed.color ? nullptr : &halftone), 0);
    EXPECT_EQ(services.liveBlocks, 0);
  }
}

TEST(PclJobTest, FramesTheJobForTheLaserJetFamily) {
  MemoryServices services;
  JobSetup setup{"HP LaserJet", kPhoto};
  const auto document = test::readPcl(print(services, setup, {test::makeTestPage(1200, 1800)}));
  ASSERT_EQ(document.error, "");
  EXPECT_TRUE(document.opensWithUniversalExit);
  EXPECT_TRUE(document.closesWithUniversalExit);
  EXPECT_EQ(document.resets, 2);
  const std::vector<std::string> pjl{"@PJL", "@PJL SET RESOLUTION=300", "@PJL SET PAPERWIDTH=2880",
                                     "@PJL SET PAPERLENGTH=4320", "@PJL ENTER LANGUAGE=PCL"};
  EXPECT_EQ(document.pjl, pjl);
  EXPECT_EQ(services.statuses, (std::vector<int>{kStatusPrinting, kStatusIdle}));

  // What a file-type probe makes of the stream.
  test::TempDir dir;
  const std::string path = (dir / "job.prn").string();
  test::writeFile(path, std::string(services.output.begin(), services.output.end()));
  FILE* probe = popen(("file -b '" + path + "'").c_str(), "r");
  ASSERT_NE(probe, nullptr);
  char answer[256] = {};
  ASSERT_NE(fgets(answer, sizeof answer, probe), nullptr);
  pclose(probe);
  EXPECT_EQ(std::string(answer), "HP Printer Job Language data\n");
}

TEST(PclJobTest, CompressesEveryRowLosslessly) {
  // A colour raster hands the rows to the compressor unchanged, so every
  // byte pattern can be aimed at it: repeats longer than one run, changes
  // further than one offset byte reaches, rows equal to their seed, skipped
  // white rows before a delta.
  const int width = 900, height = 1500;  // 3 x 5 in at 300 dpi
  const int kLeft = 75 * 3;               // the raster starts on the logical page, a quarter inch in
  TestPage page{width, height, std::vector<uint8_t>(size_t{width} * height * 3, 0xff)};
  uint32_t noise = 7;
  for (int y = 0; y < 40; ++y) {
    uint8_t* row = &page.rgb[static_cast<size_t>(y) * width * 3];
    switch (y % 8) {
      case 0:
        for (int i = 0; i < width * 3; ++i) row[i] = static_cast<uint8_t>((noise = noise * 69069 + 1) >> 24);
        break;
      case 1: std::memcpy(row, row - width * 3, width * 3); break;  // equals the seed
      case 2:
        std::memcpy(row, row - width * 3, width * 3);
        row[kLeft + 286] ^= 0x55;  // an offset that fills its first extra byte
        row[kLeft + 2000] ^= 0x55;  // one that takes several
        break;
      case 3: std::memset(row, 0x20, width * 3); break;  // long repeats
      case 4: break;  // white: skipped
      case 5: std::memset(row + 600, 0, 700); break;  // delta against a cleared seed
      default:
        for (int i = 0; i < width * 3; i += 2) row[i] = static_cast<uint8_t>(i);
    }
  }
  MemoryServices services;
  JobSetup setup{"HP Color LaserJet", kCustomSize, kColorRgb};
  setup.customWidth = 3;
  setup.customHeight = 5;
  const auto document = test::readPcl(print(services, setup, {page}));
  ASSERT_EQ(document.error, "");
  ASSERT_EQ(document.pages.size(), 1u);
  EXPECT_EQ(mismatches(document.pages[0], page, nullptr), 0);
  bool packBits = false, deltaRow = false;
  for (const auto& command : document.commands) {
    packBits |= command == "*b2M";
    deltaRow |= command == "*b3M";
  }
  EXPECT_TRUE(packBits && deltaRow);
}

TEST(PclJobTest, SeparatesPagesOfOneJob) {
  MemoryServices services;
  const TestPage first = test::makeTestPage(1275, 1650);  // Letter at 150 dpi: printed at 300
  TestPage second = first;
  for (auto& byte : second.rgb) byte = static_cast<uint8_t>(255 - byte);
  const auto document = test::readPcl(print(services, {"HP LaserJet", kLetter}, {first, second}));
  ASSERT_EQ(document.error, "");
  ASSERT_EQ(document.pages.size(), 2u);
  const Halftone halftone(services);
  for (int p = 0; p < 2; ++p) {
    const auto& printed = document.pages[p];
    const TestPage& input = p == 0 ? first : second;
    ASSERT_EQ(printed.resolution, 300);
    ASSERT_EQ(printed.width, 2550);
    // Every printed pixel shows the input pixel under it, scaled by two.
    int64_t wrong = 0;
    for (int y = 0; y < printed.height; ++y) {
      for (int x = printed.logicalOffset; x < printed.width - printed.logicalOffset; ++x) {
        const uint8_t* in = input.at(x / 2, y / 2);
        wrong += printed.black(x, y) != halftone.isBlack(in[0], in[1], in[2], x, y);
      }
    }
    EXPECT_EQ(wrong, 0) << "page " << p;
  }
}

TEST(PclJobTest, OneCoreWritesTheBytesOfMany) {
  // Bands are encoded on as many threads as the process may use: with one
  // core the job encodes every row itself. Two pages of a height no band
  // divides, in grey and in colour, must come out byte for byte the same.
  const TestPage first = test::makeTestPage(1275, 1650);  // Letter at 150 dpi, each row printed twice
  TestPage second = first;
  for (auto& byte : second.rgb) byte = static_cast<uint8_t>(255 - byte);
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  for (const ColorMode color : {kColorGrey, kColorRgb}) {
    SCOPED_TRACE(testing::Message() << "colour mode " << color);
    const JobSetup setup{"HP Color LaserJet", kLetter, color};
    MemoryServices many;
    const auto manyBytes = print(many, setup, {first, second});
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    MemoryServices single;
    const auto singleBytes = print(single, setup, {first, second});
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(test::readPcl(manyBytes).pages.size(), 2u);
    EXPECT_TRUE(manyBytes == singleBytes);
  }
}

TEST(PclJobTest, TheChosenQualityPicksThePrintResolution) {
  struct Case {
    Quality quality;
    int inputDpi, resolution;
  };
  const Case cases[] = {
      {kQualityDraft, 600, 300},        {kQualityFastDraft, 600, 300}, {kQualityBest, 300, 600},
      {kQualityHighresPhoto, 300, 600}, {kQualityNormal, 300, 300},    {kQualityNormal, 600, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << c.quality << " from " << c.inputDpi << " dpi");
    MemoryServices services;
    const TestPage page = test::makeTestPage(4 * c.inputDpi, 6 * c.inputDpi);  // 4 x 6 in
    const auto document = test::readPcl(print(services, {"HP LaserJet", kPhoto, kColorGrey, c.quality}, {page}));
    ASSERT_EQ(document.error, "");
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pages[0].resolution, c.resolution);
    EXPECT_EQ(document.pages[0].width, 4 * c.resolution);
    const std::string pjl = "@PJL SET RESOLUTION=" + std::to_string(c.resolution) + "\r\n";
    EXPECT_NE(std::string(services.output.begin(), services.output.end()).find(pjl), std::string::npos);
    // The hairline at a tenth of the width is still there, wherever it lands.
    EXPECT_TRUE(document.pages[0].black(2 * c.resolution / 5, 3 * c.resolution / 2));
  }
}

TEST(PclJobTest, RefusesJobsItCannotPrint) {
  struct Case {
    const char* name;
    const char* device;
    uint32_t width;
    PaperSize paper;
    DriverError expected;
  };
  const Case cases[] = {
      {"no device", nullptr, 2480, kA4, kNoDeviceSelected},
      {"no rows", "HP LaserJet", 0, kA4, kBadArgument},
      {"custom paper without a size", "HP LaserJet", 2480, kCustomSize, kBadPaperSize},
  };
  for (const auto& c : cases) {
    MemoryServices services;
    PrintContext context(services, c.width);
    if (c.device) context.selectDevice(c.device);
    context.setPaperSize(c.paper, true);
    {
      Job job(context);
      EXPECT_EQ(job.constructorStatus(), c.expected) << c.name;
      const std::vector<uint8_t> row(2480 * 3, 0);
      EXPECT_EQ(job.sendRasters(row.data()), c.expected) << c.name;
      EXPECT_EQ(job.newPage(), c.expected) << c.name;
    }
    EXPECT_TRUE(services.output.empty()) << c.name;
  }
}

TEST(PclJobTest, ReportsBytesTheHostRefuses) {
  MemoryServices services;
  services.refuseBytes = true;
  PrintContext context(services, 2480);
  ASSERT_EQ(context.selectDevice("HP LaserJet"), kNoError);
  ASSERT_EQ(context.setPaperSize(kA4, true), kNoError);
  Job job(context);
  const TestPage page = test::makeTestPage(2480, 3508);
  DriverError status = kNoError;
  for (int y = 0; y < page.height && status == kNoError; ++y) status = job.sendRasters(page.row(y));
  if (status == kNoError) status = job.newPage();
  EXPECT_EQ(status, kIoError);
  EXPECT_EQ(job.newPage(), kIoError);
}

TEST(PclJobTest, HalftoneKeepsSolidsAndOrdersGreys) {
  MemoryServices services;
  const Halftone halftone(services);
  auto coverage = [&](uint8_t grey) {
    int black = 0;
    for (uint32_t y = 0; y < 8; ++y) {
      for (uint32_t x = 0; x < 8; ++x) black += halftone.isBlack(grey, grey, grey, x, y);
    }
    return black;
  };
  EXPECT_EQ(coverage(0), 64);
  EXPECT_EQ(coverage(255), 0);
  int previous = 64;
  for (int grey = 0; grey <= 255; grey += 5) {
    const int black = coverage(static_cast<uint8_t>(grey));
    EXPECT_LE(black, previous) << "grey " << grey;
    previous = black;
  }
  // The tone curve lightens the mid-tones against a plain linear screen.
  EXPECT_GT(coverage(128), 16);
  EXPECT_LT(coverage(128), 32);
}

TEST(PclJobTest, PackedRowsHoldEveryPixelsDot) {
  MemoryServices services;
  const Halftone halftone(services);
  // Paper with a grey stretch and a few dark pixels, at every screen phase
  // and with ragged ends.
  std::vector<uint8_t> rgb(3 * 45, 0xFF);
  for (size_t i = 30; i < 75; ++i) rgb[i] = 0x90;
  for (size_t i : {3 * 33, 3 * 44 + 1, 3 * 40 + 2}) rgb[i] = 0x10;
  for (uint32_t count : {45u, 40u, 7u, 1u}) {
    for (uint32_t x = 0; x < 8; ++x) {
      for (uint32_t y = 0; y < 8; ++y) {
        std::vector<uint8_t> packed((count + 7) / 8 + 1, 0xAB);
        halftone.packRow(rgb.data(), count, x, y, packed.data());
        for (uint32_t i = 0; i < count; ++i) {
          const bool black = (packed[i / 8] >> (7 - i % 8)) & 1;
          ASSERT_EQ(black, halftone.isBlack(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], x + i, y))
              << count << " pixels from column " << x << ", row " << y << ", pixel " << i;
        }
        if (count % 8) {
          EXPECT_EQ(packed[count / 8] & (0xFF >> (count % 8)), 0) << "padding bits stay clear";
        }
        EXPECT_EQ(packed.back(), 0xAB);
      }
    }
  }
}

}  // namespace
}  // namespace quorlane::apdk

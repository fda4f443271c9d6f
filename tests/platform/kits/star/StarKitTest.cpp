/*
 * Tests the Star printer kit end to end: StarBitmap turns an image into raster, line-mode, impact
 * or portable streams; CommandBuilder wraps those streams in an emulation's document and cut
 * commands; Port opens a connection only to a device that answers a status request; and
 * StarMicronCommunication::sendCommands opens a port and writes the commands inside a checked
 * block. Images come from picture(), which paints black or white pixels. Port and send tests talk
 * to a FakeStarPrinter, a silent LoopbackServer or a closed port. Expected byte streams are built
 * with concat, so each command group can be written on its own.
 */
#include <gtest/gtest.h>

#include "connectivity/senders/StarMicronCommunication.h"
#include "integration/support/LoopbackServer.h"
#include "platform/kits/star/StarBitmap.h"
#include "platform/kits/star/StarCommandBuilder.h"
#include "platform/kits/star/StarPort.h"
#include "support/FakeStarPrinter.h"

namespace quorlane {
namespace {

using Bytes = std::vector<uint8_t>;

// An image whose pixels are black where `dots(x, y)` says so, else white.
template <typename Dots>
gfx::Image picture(int width, int height, Dots dots) {
  // Pixels are written as 32-bit words: opaque black or opaque white, one per pixel in each row of
  // stride bytes.
  auto image = gfx::Image::create(width, height);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.mutableData() + y * image.stride());
    for (int x = 0; x < width; ++x) row[x] = dots(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
  }
  // The pixels were written directly through mutableData, so the image is marked dirty before it
  // is used.
  image.markDirty();
  return image;
}

// Joins the byte groups in order into one stream.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(StarBitmapTest, RasterLinesPackTheLeftmostPixelIntoBitSeven) {
  // Pixels 0, 8 and 9 black in a 10-pixel line: 0x80 then 0xC0.
  star::StarBitmap bitmap(picture(10, 1, [](int x, int) { return x == 0 || x >= 8; }), 576, false);
  // Ten pixels need two bytes, so the raster line carries two data bytes and its leftover bits
  // stay 0.
  EXPECT_EQ(bitmap.getImageDataForPrinting(false), (Bytes{'b', 2, 0, 0x80, 0xC0}));
  EXPECT_EQ(bitmap.getGraphicsDataForPrinting(false),
            (Bytes{0x1B, 0x1D, 0x53, 0x01, 2, 0, 0x01, 0x00, 0x00, 0x80, 0xC0, 0x1B, 0x64, 0x02}));
}

TEST(StarBitmapTest, CompressedStreamsFeedEmptyLines) {
  // One dot on the first line, then 1,500 (raster) or 300 (line mode) empty lines.
  star::StarBitmap raster(picture(16, 1501, [](int x, int y) { return x == 0 && y == 0; }), 576, false);
  // The empty lines are not sent as raster data; they are folded into two feed commands after the
  // single printed line.
  EXPECT_EQ(raster.getImageDataForPrinting(true),
            concat({{'b', 1, 0, 0x80},
                    {0x1B, 0x2A, 0x72, 0x59, '1', '0', '0', '0', 0x00},
                    {0x1B, 0x2A, 0x72, 0x59, '5', '0', '0', 0x00}}));
  star::StarBitmap graphics(picture(16, 301, [](int x, int y) { return x == 0 && y == 0; }), 576, false);
  EXPECT_EQ(graphics.getGraphicsDataForPrinting(true),
            concat({{0x1B, 0x1D, 0x53, 0x01, 1, 0, 0x01, 0x00, 0x00, 0x80},
                    {0x1B, 0x49, 0xFF, 0x1B, 0x49, 0x2D},
                    {0x1B, 0x64, 0x02}}));
}

TEST(StarBitmapTest, EveryStreamIsItsOwnAndTransparencyIsPaper) {
  // A transparent image prints nothing; a black one prints everywhere.
  star::StarBitmap clear(gfx::Image::create(8, 8), 576, false);
  // A newly created image is transparent and prints as eight all-white raster lines of one byte
  // each, so transparency counts as paper.
  EXPECT_EQ(clear.getImageDataForPrinting(false), concat({{'b', 1, 0, 0}, {'b', 1, 0, 0}, {'b', 1, 0, 0},
                                                          {'b', 1, 0, 0}, {'b', 1, 0, 0}, {'b', 1, 0, 0},
                                                          {'b', 1, 0, 0}, {'b', 1, 0, 0}}));
  star::StarBitmap black(picture(8, 8, [](int, int) { return true; }), 576, false);
  auto raster = black.getImageDataForPrinting(false);
  auto impact = black.getImageImpactPrinterForPrinting();
  ASSERT_TRUE(raster && impact);
  // The raster and impact streams differ, and fetching the impact stream does not change the
  // raster stream fetched again below.
  EXPECT_NE(raster, impact);
  Bytes expectedImpact = {0x1B, 0x1E, 0x43, 0x30, 0x1B, 0x4B, 8, 0};
  // Eight all-black rows appear as eight 0xFF bytes between the impact header and trailer.
  expectedImpact.insert(expectedImpact.end(), 8, 0xFF);
  expectedImpact.insert(expectedImpact.end(), {0x1B, 0x49, 0x10});
  EXPECT_EQ(impact, expectedImpact);
  EXPECT_EQ(black.getImageDataForPrinting(false), raster);
}

TEST(StarBitmapTest, PortableBandsHoldTwentyFourRowsAndWideImagesShrink) {
  star::StarBitmap bitmap(picture(800, 20, [](int, int) { return true; }), 400, false);
  // An 800-pixel image on a 400-dot width shrinks to 400 by 10, keeping its 2:1 aspect ratio.
  EXPECT_EQ(bitmap.width(), 400);
  EXPECT_EQ(bitmap.height(), 10);
  auto stream = bitmap.getImageMiniDataForPrinting(false, true);
  ASSERT_TRUE(stream);
  // Header, one band of 24 lines of 50 bytes, its end, the trailer.
  const Bytes header = {0x1B, 0x40, 0x1B, 0x4C, 0x1B, 0x57, 0, 0, 0, 0, 0x90, 0x01, 10, 0};
  // 400 dots make 50 bytes per line. The band holds 24 lines even though the image has only 10, so
  // the stream is header, 5, 1200, 4 and 1 bytes long.
  ASSERT_EQ(stream->size(), header.size() + 5 + 50 * 24 + 4 + 1);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), stream->begin()));
  // Row 9 starts at header plus 5 plus 9 times 50 bytes, and row 10 is the first line of padding.
  EXPECT_EQ((*stream)[header.size() + 5 + 50 * 9], 0xFF);   // row 9 printed
  EXPECT_EQ((*stream)[header.size() + 5 + 50 * 10], 0x00);  // rows past the image are empty
  EXPECT_EQ(stream->back(), 0x0C);

  // An empty image yields no stream at all, not an empty one.
  EXPECT_FALSE(star::StarBitmap(gfx::Image(), 384, false).getImageDataForPrinting(true));
}

TEST(StarBitmapTest, DitheringTurnsMidGreyIntoAMixOfDots) {
  auto grey = gfx::Image::create(32, 32);
  for (int y = 0; y < 32; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(grey.mutableData() + y * grey.stride());
    for (int x = 0; x < 32; ++x) row[x] = 0xFF606060u;
  }
  grey.markDirty();
  auto plain = star::StarBitmap(grey, 576, false).getImageDataForPrinting(false);
  auto dithered = star::StarBitmap(grey, 576, true).getImageDataForPrinting(false);
  ASSERT_TRUE(plain && dithered);
  // A 32-pixel line packs into 4 data bytes after a 3-byte prefix, so each line is 7 bytes. The
  // lambda counts set bits in those 4 bytes across all 32 lines.
  auto dots = [](const Bytes& stream) {
    size_t count = 0;
    for (size_t line = 0; line < 32; ++line) {
      for (size_t i = 0; i < 4; ++i) count += size_t(__builtin_popcount(stream[line * 7 + 3 + i]));
    }
    return count;
  };
  EXPECT_EQ(dots(*plain), 32u * 32u);  // below the threshold: all black
  EXPECT_GT(dots(*dithered), 0u);
  // With dithering on, the same grey prints some dots but not all.
  EXPECT_LT(dots(*dithered), 32u * 32u);
}

TEST(StarCommandBuilderTest, EachEmulationWrapsTheBitmapAndCutsItsOwnWay) {
  auto page = picture(8, 2, [](int, int) { return true; });
  auto raster = star::CommandBuilder::create(1);
  raster->beginDocument();
  ASSERT_TRUE(raster->appendBitmap(page, false, 8, true, star::BitmapPosition::Center));
  raster->appendCutPaper(star::CutPaperAction::PartialCutWithFeed);
  raster->endDocument();
  // The 8 by 2 black page becomes two one-byte raster lines, wrapped in the emulation's start and
  // end commands and followed by its cut.
  EXPECT_EQ(raster->commands(), concat({{0x1B, 0x40, 0x1B, 0x2A, 0x72, 0x41},
                                        {'b', 1, 0, 0xFF, 'b', 1, 0, 0xFF},
                                        {0x1B, 0x2A, 0x72, 0x42, 0x1B, 0x64, 0x03}}));

  auto escpos = star::CommandBuilder::create(5);
  escpos->beginDocument();
  ASSERT_TRUE(escpos->appendBitmap(page, false, 16, true, star::BitmapPosition::Center));
  escpos->appendCutPaper(star::CutPaperAction::PartialCutWithFeed);
  const auto& bytes = escpos->commands();
  // Only the start and the end of the ESC/POS stream are checked: the opening commands and the cut
  // at the very end.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), (Bytes{0x1B, 0x40, 0x1B, 0x58, 0x34, 2, 0x18}));
  EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), (Bytes{0x0C, 0x1D, 0x56, 0x42, 0x00}));

  // Emulation numbers outside the supported set yield no builder.
  EXPECT_FALSE(star::CommandBuilder::create(0));
  EXPECT_FALSE(star::CommandBuilder::create(7));
}

TEST(StarPortTest, OnlyAPrinterThatAnswersTheStatusRequestOpens) {
  test::FakeStarPrinter printer;
  auto port = star::Port::getPort(printer.portName(), "", 2000);
  ASSERT_TRUE(port);
  star::PrinterStatus status;
  // The fake printer reports itself online and its status reply is 9 bytes long.
  EXPECT_TRUE(port->beginCheckedBlock(status, 2));
  EXPECT_EQ(status.offline, 0);
  EXPECT_EQ(status.raw.size(), 9u);

  // A plain raw port takes bytes but never answers: not a Star printer.
  test::LoopbackServer silent;
  // Opening fails both when no status reply arrives before the timeout and when the connection
  // itself fails.
  EXPECT_FALSE(star::Port::getPort("TCP:" + silent.address(), "", 300));
  EXPECT_FALSE(star::Port::getPort("TCP:127.0.0.1:" + std::to_string(test::LoopbackServer::closedPort()), "", 300));
  // USB and Bluetooth names without a matching device also yield no port.
  EXPECT_FALSE(star::Port::getPort("USB:1", "", 300));
  EXPECT_FALSE(star::Port::getPort("BT:nothing-paired", "", 300));
}

TEST(StarPortTest, FirmwareInformationNamesTheModel) {
  test::FakeStarPrinter printer;
  auto port = star::Port::getPort(printer.portName(), "", 2000);
  ASSERT_TRUE(port);
  EXPECT_EQ(port->getFirmwareInformation(),
            (star::FirmwareInformation{{"ModelName", "SM-T300"}, {"FirmwareVersion", "1.0"}}));
  // The request never reaches the printer as data.
  EXPECT_TRUE(printer.data().empty());

  struct Case {
    std::string answer, model, version;
  } cases[] = {
      {"TSP143 Ver2.1", "TSP143", "2.1"},
      {"SM-L200 Ver1.3\r", "SM-L200", "1.3"},
      {"Star Printer Ver Ver3 ", "Star Printer Ver", "3"},
      {"mC-Print3", "mC-Print3", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(star::Port::parseFirmwareInformation(c.answer),
              (star::FirmwareInformation{{"ModelName", c.model}, {"FirmwareVersion", c.version}}))
        << c.answer;
  }
  // A whitespace-only answer yields an empty map, not a model with an empty name.
  EXPECT_TRUE(star::Port::parseFirmwareInformation(" ").empty());
}

TEST(StarPortTest, SendCommandsWritesInsideACheckedBlock) {
  test::FakeStarPrinter printer;
  const Bytes commands(100000, 0x55);
  EXPECT_EQ(StarMicronCommunication::sendCommands(commands, printer.portName(), "", 2000), std::nullopt);
  // All 100000 bytes arrive, and the only status requests are the three made around the write.
  EXPECT_EQ(printer.statusRequests(), 3);  // open, begin, end
  EXPECT_EQ(printer.data(), commands);

  printer.setOffline(true);
  EXPECT_EQ(StarMicronCommunication::sendCommands(commands, printer.portName(), "", 2000),
            "Printer is offline (BeginCheckedBlock)");
  // The offline check comes before any write, so the data held by the printer is still just the
  // first send.
  EXPECT_EQ(printer.data().size(), commands.size());

  test::LoopbackServer silent;
  // A peer that never answers the status request is reported as a failed open, not as offline.
  EXPECT_EQ(StarMicronCommunication::sendCommands(commands, "TCP:" + silent.address(), "", 300),
            "Fail to Open Port");
}

}  // namespace
}  // namespace quorlane

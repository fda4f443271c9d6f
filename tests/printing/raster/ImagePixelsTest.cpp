// Page rows for the raster drivers: byte order, the landscape turn and index checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/raster/ImagePixels.h"
#include "printing/raster/NoisyPage.h"

namespace quorlane {
namespace {

constexpr uint32_t kRed = 0x0000FFFF, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A white page with a red top-left pixel and a blue bottom-left pixel.
gfx::Image cornerPage(int width, int height) {
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  context->fillRect({0, 0, double(width), double(height)}, gfx::Color::white());
  context->fillRect({0, 0, 1, 1}, {1, 0, 0});
  context->fillRect({0, double(height - 1), 1, 1}, {0, 0, 1});
  return context->image();
}

TEST(ImagePixelsTest, PortraitRowsReadTheImageInDriverByteOrder) {
  auto pixels = ImagePixels::create(cornerPage(4, 3), false);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->size(), gfx::Size(4, 3));
  ASSERT_TRUE(pixels->captureRow(0));
  EXPECT_EQ(pixels->argb(0), kRed);
  EXPECT_EQ(pixels->argb(3), kWhite);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pixels->row());
  EXPECT_EQ(bytes[0], 0xFF) << "alpha first in memory";
  EXPECT_EQ(bytes[1], 0xFF) << "then red";
  EXPECT_EQ(bytes[3], 0x00) << "blue last";
  ASSERT_TRUE(pixels->captureRow(2));
  EXPECT_EQ(pixels->argb(0), kBlue);
}

TEST(ImagePixelsTest, LandscapeTurnsThePageAQuarterClockwise) {
  auto pixels = ImagePixels::create(cornerPage(4, 3), true);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->size(), gfx::Size(3, 4));
  ASSERT_TRUE(pixels->captureRow(0));  // the left column, read bottom to top
  EXPECT_EQ(pixels->argb(0), kBlue);
  EXPECT_EQ(pixels->argb(1), kWhite);
  EXPECT_EQ(pixels->argb(2), kRed);
  ASSERT_TRUE(pixels->captureRow(3));
  EXPECT_EQ(pixels->argb(2), kWhite);
}

TEST(ImagePixelsTest, IndexesOutsideTheRasterAreRefused) {
  auto pixels = ImagePixels::create(cornerPage(4, 3), false);
  ASSERT_TRUE(pixels->captureRow(0));
  for (int32_t row : {-1, 3, INT32_MAX}) EXPECT_FALSE(pixels->captureRow(row)) << row;
  EXPECT_EQ(pixels->argb(0), kRed) << "the previous row stays";
  EXPECT_EQ(pixels->argb(-1), 0u);
  EXPECT_EQ(pixels->argb(4), 0u);

  // A wider page gets a wider row buffer instead of overrunning the old one.
  ASSERT_TRUE(pixels->setImage(cornerPage(9, 2)));
  ASSERT_TRUE(pixels->captureRow(1));
  EXPECT_EQ(pixels->argb(8), kWhite);
  EXPECT_EQ(pixels->argb(9), 0u);

  auto empty = ImagePixels::create(gfx::Image(), false);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->captureRow(0));
}

// A driver row worked out a pixel at a time from the image itself.
std::vector<uint8_t> expectedRow(const gfx::Image& page, bool landscape, int32_t row, int32_t colorMode) {
  std::vector<uint8_t> out;
  const int width = landscape ? page.height() : page.width();
  for (int x = 0; x < width; ++x) {
    const uint32_t p = landscape ? page.pixel(row, page.height() - 1 - x) : page.pixel(x, row);
    const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
    const auto luma = uint8_t((299 * r + 587 * g + 114 * b) / 1000);
    if (colorMode == DriverPageSource::kColorModeGrey) out.push_back(uint8_t(255 - luma));
    else if (colorMode == DriverPageSource::kColorModeMonochrome) out.insert(out.end(), 3, luma);
    else out.insert(out.end(), {r, g, b});
  }
  return out;
}

TEST(ImagePixelsTest, ConvertedRowsMatchThePixelsInEveryFormAndTurn) {
  // Wide enough for several landscape bands and a ragged last one, tall
  // enough for the turn's blocks of four rows with some left over.
  const gfx::Image page = test::noisyPage(2 * ImagePixels::kBand + 5, 29);
  for (bool landscape : {false, true}) {
    for (int32_t mode : {DriverPageSource::kColorModeGrey, DriverPageSource::kColorModeMonochrome,
                         DriverPageSource::kColorModeRGB}) {
      auto pixels = ImagePixels::create(page, landscape);
      const auto rows = int32_t(pixels->size().height);
      const size_t bytes = size_t(pixels->size().width) * DriverPageSource::bytesPerPixel(mode);
      // Out of order, so bands are left and entered again.
      std::vector<int32_t> order;
      for (int32_t r = 0; r < rows; ++r) order.push_back(r);
      std::reverse(order.begin() + rows / 2, order.end());
      for (int32_t row : order) {
        std::vector<uint8_t> out(bytes + 1, 0xAB);
        ASSERT_TRUE(pixels->convertRow(row, mode, out.data()));
        EXPECT_EQ(out.back(), 0xAB) << "nothing written past the row";
        out.pop_back();
        EXPECT_EQ(out, expectedRow(page, landscape, row, mode)) << "landscape " << landscape << " mode " << mode
                                                           << " row " << row;
      }
      std::vector<uint8_t> untouched(bytes, 0xAB);
      EXPECT_FALSE(pixels->convertRow(rows, mode, untouched.data()));
      EXPECT_FALSE(pixels->convertRow(-1, mode, untouched.data()));
      EXPECT_EQ(untouched, std::vector<uint8_t>(bytes, 0xAB));
    }
  }
}

TEST(ImagePixelsTest, ANewPageIsNotServedFromTheOldPagesBand) {
  auto pixels = ImagePixels::create(test::noisyPage(20, 6), true);
  ASSERT_TRUE(pixels->captureRow(0));
  const gfx::Image next = test::noisyPage(20, 9);
  ASSERT_TRUE(pixels->setImage(next));
  ASSERT_TRUE(pixels->captureRow(1));
  // Row 1 is image column 1 from the bottom up.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pixels->argb(i), __builtin_bswap32(next.pixel(1, 8 - i))) << i;
}

}  // namespace
}  // namespace quorlane

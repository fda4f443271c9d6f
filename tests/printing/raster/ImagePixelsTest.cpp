// Page rows for the raster drivers: byte order, the landscape turn and index checks.

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "printing/raster/ImagePixels.h"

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

}  // namespace
}  // namespace quorlane

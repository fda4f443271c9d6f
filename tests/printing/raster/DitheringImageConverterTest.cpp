// Atkinson dithering: thresholds, the brightening, error spread and the edges.

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "printing/raster/DitheringImageConverter.h"

namespace quorlane {
namespace {

gfx::Image uniform(int width, int height, int grey) {
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  context->fillRect({0, 0, double(width), double(height)}, gfx::Color::rgb255(grey, grey, grey));
  return context->image();
}

int value(const gfx::Image& image, int x, int y) { return image.pixel(x, y) & 0xFF; }

TEST(DitheringImageConverterTest, ThresholdsAfterBrightening) {
  struct Case {
    int grey;
    int firstPixel;
    bool mixed;
  };
  // 102 brightens to 127 (black first, then a mix); 103 to 128 (white first).
  const Case cases[] = {{255, 255, false}, {0, 0, false}, {102, 0, true}, {103, 255, true}};
  DitheringImageConverter converter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grey);
    gfx::Image result = converter.imageByConvertingToBlackAndWhite(uniform(16, 16, c.grey));
    ASSERT_EQ(result.width(), 16);
    ASSERT_EQ(result.height(), 16);
    EXPECT_EQ(value(result, 0, 0), c.firstPixel);
    int black = 0, white = 0;
    for (int y = 0; y < 14; ++y)  // rows clear of the bottom edge hold only pure dots
      for (int x = 0; x < 16; ++x) {
        const int v = value(result, x, y);
        EXPECT_TRUE(v == 0 || v == 255) << x << "," << y;
        (v ? white : black)++;
        EXPECT_EQ(result.pixel(x, y) >> 24, 0xFFu);
      }
    EXPECT_EQ(black > 0 && white > 0, c.mixed);
  }
}

TEST(DitheringImageConverterTest, StaysInsideThinImages) {
  DitheringImageConverter converter;
  // One row, one column and one pixel: every share that would leave the image
  // lands on its edge or is dropped (run under the address sanitizer).
  for (auto [w, h] : {std::pair{1, 1}, {7, 1}, {1, 7}}) {
    gfx::Image result = converter.imageByConvertingToBlackAndWhite(uniform(w, h, 110));
    ASSERT_EQ(result.width(), w);
    EXPECT_EQ(value(result, 0, 0), 255) << w << "x" << h;  // 110 brightens to 137
  }
  EXPECT_EQ(value(converter.imageByConvertingToBlackAndWhite(uniform(1, 1, 100)), 0, 0), 0);
  // Finished pixels on the last row take later shares and keep grey values.
  gfx::Image strip = converter.imageByConvertingToBlackAndWhite(uniform(5, 1, 60));
  bool grey = false;
  for (int x = 0; x < 5; ++x) grey |= value(strip, x, 0) != 0 && value(strip, x, 0) != 255;
  EXPECT_TRUE(grey);
  EXPECT_TRUE(converter.imageByConvertingToBlackAndWhite(gfx::Image()).isNull());
}

TEST(DitheringImageConverterTest, TransparentPartsCountAsPaper) {
  auto context = gfx::BitmapContext::create({4, 4});  // nothing drawn: transparent
  gfx::Image result = DitheringImageConverter().imageByConvertingToBlackAndWhite(context->image());
  EXPECT_EQ(result.pixel(2, 2), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace quorlane

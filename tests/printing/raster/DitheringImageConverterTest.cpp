// Atkinson dithering: thresholds, the brightening, error spread and the edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "printing/raster/DitheringImageConverter.h"
#include "printing/raster/NoisyPage.h"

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

// The conversion written plainly: composited over white by Cairo, grey,
// then every share clamped onto its (edge-clamped) neighbour in scan order.
gfx::Image plainConversion(const gfx::Image& image) {
  const int width = image.width(), height = image.height();
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  context->fillRect({0, 0, double(width), double(height)}, gfx::Color::white());
  context->drawImage(image, {0, 0, double(width), double(height)}, gfx::ImageFilter::Nearest);
  gfx::Image paper = context->image();
  std::vector<uint8_t> grey(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = paper.pixel(x, y);
      const float r = float((p >> 16) & 0xFF), g = float((p >> 8) & 0xFF), b = float(p & 0xFF);
      grey[size_t(y) * width + x] = uint8_t(std::min((0.59f * g + 0.30f * r + 0.11f * b) * 1.25f, 255.0f));
    }
  auto share = [&](int x, int y, int amount) {
    uint8_t& v = grey[size_t(std::min(y, height - 1)) * width + std::min(x, width - 1)];
    v = uint8_t(std::clamp(int(v) + amount, 0, 255));
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t& v = grey[size_t(y) * width + x];
      const int out = v >= 128 ? 255 : 0, d = (int(v) - out) / 8;
      share(x + 1, y, d);
      share(x + 2, y, d);
      if (x > 0) share(x - 1, y + 1, d);
      share(x, y + 1, d);
      share(x + 1, y + 1, d);
      share(x, y + 2, d);
      v = uint8_t(out);
    }
  gfx::Image result = gfx::Image::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t v = grey[size_t(y) * width + x];
      const uint32_t word = 0xFF000000u | v << 16 | v << 8 | v;
      std::copy_n(reinterpret_cast<const uint8_t*>(&word), 4, result.mutableData() + size_t(y) * result.stride() + x * 4);
    }
  result.markDirty();
  return result;
}

TEST(DitheringImageConverterTest, MatchesThePlainConversionPixelForPixel) {
  DitheringImageConverter converter;
  // Row by row for thin pages; sixteen-row strips from 64 columns and 18
  // rows on, here one strip exactly, strips with rows left over, and a page
  // as wide as A4 at 300 dpi.
  for (auto [w, h] : {std::pair{1, 1}, {3, 3}, {4, 2}, {5, 9}, {64, 3}, {63, 40}, {64, 18}, {97, 34}, {203, 61},
                      {2480, 37}}) {
    const gfx::Image page = test::noisyPage(w, h);
    const gfx::Image expected = plainConversion(page), result = converter.imageByConvertingToBlackAndWhite(page);
    ASSERT_EQ(result.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differing += result.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0) << w << "x" << h;
  }
}

}  // namespace
}  // namespace quorlane

#include "printing/raster/DitheringImageConverter.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/BitmapContext.h"

namespace quorlane {

gfx::Image DitheringImageConverter::imageByConvertingToBlackAndWhite(const gfx::Image& image) const {
  const int width = image.width(), height = image.height();
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  if (!context) return {};
  context->fillRect({0, 0, double(width), double(height)}, gfx::Color::white());
  context->drawImage(image.upright(), {0, 0, double(width), double(height)}, gfx::ImageFilter::Nearest);
  gfx::Image result = context->image();
  context.reset();

  uint8_t* pixels = result.mutableData();
  const size_t stride = size_t(result.stride());
  // Grey pass, brightened by a quarter before thresholding.
  std::vector<uint8_t> grey(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const float r = float((p >> 16) & 0xFF), g = float((p >> 8) & 0xFF), b = float(p & 0xFF);
      grey[size_t(y) * width + x] = uint8_t(std::min((0.59f * g + 0.30f * r + 0.11f * b) * 1.25f, 255.0f));
    }
  }
  // Diffusion pass. Neighbours past the right or bottom edge fall on the edge
  // itself; the lower-left share of a pixel in the first column has no pixel
  // to go to and is dropped.
  auto share = [&](int x, int y, int amount) {
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    uint8_t& v = grey[size_t(y) * width + x];
    v = uint8_t(std::clamp(int(v) + amount, 0, 255));
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t& v = grey[size_t(y) * width + x];
      const int out = v >= 128 ? 255 : 0;
      const int d = (int(v) - out) / 8;
      share(x + 1, y, d);
      share(x + 2, y, d);
      if (x > 0) share(x - 1, y + 1, d);
      share(x, y + 1, d);
      share(x + 1, y + 1, d);
      share(x, y + 2, d);
      v = uint8_t(out);
    }
  }
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = grey[size_t(y) * width + x];
      row[x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  result.markDirty();
  return result;
}

}  // namespace quorlane

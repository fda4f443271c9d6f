#pragma once
// A page whose every pixel differs, a third of them partly transparent (in
// premultiplied form), for checking fast pixel paths against plain ones.

#include <cstdint>

#include "platform/graphics/Image.h"

namespace quorlane::test {

inline gfx::Image noisyPage(int width, int height) {
  gfx::Image image = gfx::Image::create(width, height);
  uint32_t seed = 99;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.mutableData() + size_t(y) * image.stride());
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t alpha = (seed >> 28) % 3 == 0 ? (seed >> 24) : 255;
      const uint32_t r = (seed >> 16 & 0xFF) * alpha / 255, g = (seed >> 8 & 0xFF) * alpha / 255,
                     b = (seed & 0xFF) * alpha / 255;
      row[x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  image.markDirty();
  return image;
}

}  // namespace quorlane::test

#pragma once
// Conversions into the ARGB32 words of Image.

#include <cstdint>

namespace quorlane::gfx {

// A straight-alpha colour as a premultiplied 0xAARRGGBB word.
inline uint32_t premultipliedPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale(r) << 16 | scale(g) << 8 | scale(b);
}

}  // namespace quorlane::gfx

#pragma once
// Turns RGB pixels into the one-bit raster of a monochrome laser: a clustered
// dot screen at 45 degrees (two dots per 8 x 8 cell, 64 levels), which a laser
// engine reproduces far more steadily than dispersed dots and which compresses
// well. A tone curve takes back the dot gain of toner in the mid-tones.

#include <array>
#include <cstdint>

namespace quorlane::apdk {

class SystemServices;

class Halftone {
 public:
  explicit Halftone(SystemServices& services);

  // Ink amount of a pixel after the tone curve: 0 paper white, 255 full black.
  uint8_t ink(uint8_t red, uint8_t green, uint8_t blue) const {
    return toneCurve_[(red * 299 + green * 587 + blue * 114 + 500) / 1000];
  }
  // Whether the device pixel (x, y) of the page gets toner.
  bool isBlack(uint8_t red, uint8_t green, uint8_t blue, uint32_t x, uint32_t y) const {
    return ink(red, green, blue) > threshold(x, y);
  }
  static uint8_t threshold(uint32_t x, uint32_t y);

  // Packs `count` RGB pixels, most significant bit first (1 = black), for the
  // page row `y` whose first pixel is page column `x`. `pixels` points to 3 *
  // count bytes; `out` receives (count + 7) / 8 bytes.
  void packRow(const uint8_t* pixels, uint32_t count, uint32_t x, uint32_t y, uint8_t* out) const;

 private:
  std::array<uint8_t, 256> toneCurve_{};  // by luminance
};

}  // namespace quorlane::apdk

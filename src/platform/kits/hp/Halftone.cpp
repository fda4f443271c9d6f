#include "platform/kits/hp/Halftone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kits/hp/SystemServices.h"

namespace quorlane::apdk {

namespace {

// Order in which the pixels of one cell turn black as ink grows: the dots
// centred on the cell's corner and on its middle grow in turn, meet in a
// checkerboard at half ink and then close in on the white holes.
constexpr uint8_t kOrder[8][8] = {
    {0, 8, 41, 57, 59, 43, 10, 2},      {12, 24, 33, 45, 47, 35, 26, 14},
    {40, 32, 25, 9, 11, 27, 34, 42},    {56, 44, 13, 1, 3, 15, 46, 58},
    {60, 48, 17, 5, 7, 19, 50, 62},     {52, 36, 29, 21, 23, 31, 38, 54},
    {16, 28, 37, 49, 51, 39, 30, 18},   {4, 20, 53, 61, 63, 55, 22, 6},
};

// Thresholds spread the 64 steps evenly over 1..253, so no ink leaves a cell
// white and full ink fills it.
constexpr std::array<std::array<uint8_t, 8>, 8> makeThresholds() {
  std::array<std::array<uint8_t, 8>, 8> table{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) table[y][x] = static_cast<uint8_t>((2 * kOrder[y][x] + 1) * 255 / 128);
  }
  return table;
}
constexpr auto kThresholds = makeThresholds();
constexpr uint8_t kMinimumThreshold = (2 * 0 + 1) * 255 / 128;

// Toner spreads a little around every dot, so the screen would print the
// mid-tones too dark; the curve lightens them and keeps both ends in place.
constexpr float kDotGainExponent = 1.2f;

}  // namespace

Halftone::Halftone(SystemServices& services) {
  for (int luminance = 0; luminance < 256; ++luminance) {
    const float ink = static_cast<float>(255 - luminance) / 255.0f;
    const float toned = services.power(ink, kDotGainExponent) * 255.0f + 0.5f;
    toneCurve_[luminance] = static_cast<uint8_t>(std::clamp(toned, 0.0f, 255.0f));
  }
}

uint8_t Halftone::threshold(uint32_t x, uint32_t y) { return kThresholds[y & 7][x & 7]; }

void Halftone::packRow(const uint8_t* pixels, uint32_t count, uint32_t x, uint32_t y, uint8_t* out) const {
  // A whole output byte covers eight pixels and so one turn of the screen
  // row, starting where column x meets it.
  const auto& row = kThresholds[y & 7];
  uint8_t thresholds[8];
  for (uint32_t k = 0; k < 8; ++k) thresholds[k] = row[(x + k) & 7];
  const bool whiteIsBlank = ink(255, 255, 255) <= kMinimumThreshold;
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8, pixels += 24) {
    // Most of a document page is paper: eight white pixels are one test.
    uint64_t words[3];
    std::memcpy(words, pixels, sizeof words);
    if (whiteIsBlank && (words[0] & words[1] & words[2]) == ~uint64_t{0}) {
      *out++ = 0;
      continue;
    }
    uint8_t byte = 0;
    for (uint32_t k = 0; k < 8; ++k) {
      const uint8_t* p = pixels + 3 * k;
      byte = static_cast<uint8_t>(byte << 1) | (ink(p[0], p[1], p[2]) > thresholds[k]);
    }
    *out++ = byte;
  }
  if (i == count) return;
  uint8_t byte = 0;
  const uint32_t rest = count - i;
  for (uint32_t k = 0; k < rest; ++k, pixels += 3) {
    byte = static_cast<uint8_t>(byte << 1) | (ink(pixels[0], pixels[1], pixels[2]) > thresholds[k]);
  }
  *out = static_cast<uint8_t>(byte << (8 - rest));
}

}  // namespace quorlane::apdk

#pragma once
// Host services that keep the kit's output in memory, and a synthetic page
// with the features a raster path gets wrong: edges, hairlines, grey ramps,
// colour patches and noise.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/kits/hp/SystemServices.h"

namespace quorlane::test {

class MemoryServices : public apdk::SystemServices {
 public:
  std::vector<uint8_t> output;
  std::vector<int> statuses;
  int liveBlocks = 0;
  bool refuseBytes = false;

  void displayPrinterStatus(int status) override { statuses.push_back(status); }
  uint8_t* allocateMemory(uint32_t size) override {
    ++liveBlocks;
    return static_cast<uint8_t*>(std::malloc(size));
  }
  void freeMemory(uint8_t* memory) override {
    --liveBlocks;
    std::free(memory);
  }
  apdk::DriverError toDevice(const uint8_t* bytes, uint32_t* count) override {
    if (refuseBytes) return apdk::kIoError;
    output.insert(output.end(), bytes, bytes + *count);
    *count = 0;
    return apdk::kNoError;
  }
  float power(float base, float exponent) override { return std::pow(base, exponent); }
};

// An RGB page of width x height pixels.
struct TestPage {
  int width, height;
  std::vector<uint8_t> rgb;
  const uint8_t* row(int y) const { return &rgb[static_cast<size_t>(y) * width * 3]; }
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline TestPage makeTestPage(int width, int height) {
  TestPage page{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0xff)};
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &page.rgb[(static_cast<size_t>(y) * width + x) * 3];
      const double u = double(x) / width, v = double(y) / height;
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == width / 10 || y == height / 12) {
        p[0] = p[1] = p[2] = 0;  // the paper's edge and two hairlines
      } else if (v > 0.15 && v < 0.25) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(255 * u);  // grey ramp
      } else if (v > 0.3 && v < 0.45) {
        p[0] = static_cast<uint8_t>(255 * u);  // colour patches and ramps
        p[1] = static_cast<uint8_t>(255 * (1 - u));
        p[2] = static_cast<uint8_t>(128 + 127 * std::sin(40 * v));
      } else if (v > 0.5 && v < 0.6 && u > 0.2 && u < 0.8) {
        noise = noise * 1103515245 + 12345;  // photo-like noise
        p[0] = static_cast<uint8_t>(noise >> 16);
        p[1] = static_cast<uint8_t>(noise >> 8);
        p[2] = static_cast<uint8_t>(noise >> 24);
      } else if (v > 0.7 && v < 0.8 && (x / 7) % 3 == 0) {
        p[0] = p[1] = p[2] = 0;  // text-like bars
      }
    }
  }
  return page;
}

}  // namespace quorlane::test

#pragma once
// Reads the monochrome raster pages of a PCL 5 stream back into bitmaps, so a
// test can look at what a driver printed. Knows raster graphics with
// compression 0 (none), 2 (PackBits) and 3 (delta row) and row skips; every
// other command is stepped over.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::test {

struct PclRasterPage {
  int width = 0;       // pixels, from the raster width command
  int height = 0;      // pixels, from the raster height command
  int resolution = 0;  // dots per inch
  std::vector<std::vector<uint8_t>> rows;  // one bit per pixel, 1 = black

  bool black(int x, int y) const;
  // Black pixels in the rectangle [x0, x1) × [y0, y1).
  long blackIn(int x0, int y0, int x1, int y1) const;
};

struct PclRaster {
  std::vector<PclRasterPage> pages;
  std::optional<std::string> error;  // set when the stream is malformed
};

PclRaster readPclRaster(const std::string& stream);

}  // namespace quorlane::test

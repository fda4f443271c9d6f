#pragma once
// Reads a PCL 5 raster job the way a LaserJet-class printer does and rebuilds
// every page as a bitmap of the whole paper: PJL header, page size, tray,
// resolution, raster graphics in methods 0, 2 and 3 with seed rows and row
// skips, one-bit and 24-bit RGB rasters, placed on the logical page and
// clipped to it. Anything it does not understand is an error, so tests catch
// stray bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace quorlane::test {

struct PclPage {
  int pageSizeCode = 0;  // "ESC&l#A"
  int paperSource = 0;   // "ESC&l#H"
  int resolution = 0;    // "ESC*t#R"
  bool color = false;    // 24-bit RGB rows ("ESC*v6W"), else one bit per pixel
  int rasterWidth = 0;
  int rasterHeight = 0;
  int width = 0;   // the paper in pixels at `resolution`
  int height = 0;
  int logicalOffset = 0;  // pixels from the paper's left edge to the logical page
  // Per pixel: one byte, 1 for toner, in one-bit pages; red, green, blue in
  // colour pages. Paper that got no raster is white.
  std::vector<uint8_t> pixels;

  bool black(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] != 0; }
  const uint8_t* rgb(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct PclDocument {
  std::vector<std::string> pjl;  // PJL lines after the opening universal exit
  bool opensWithUniversalExit = false;
  bool closesWithUniversalExit = false;
  int resets = 0;                     // "ESC E"
  std::vector<std::string> commands;  // every escape sequence, e.g. "*r1A", "&l26A"
  std::vector<PclPage> pages;
  std::string error;  // empty when the whole stream read cleanly
};

PclDocument readPcl(const std::vector<uint8_t>& bytes);

}  // namespace quorlane::test

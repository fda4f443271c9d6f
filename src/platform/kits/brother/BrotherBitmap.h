#pragma once
// One label or sheet as the print head prints it: the page image laid out on
// the media as the print settings say and halftoned to dots.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/kits/brother/BrotherModels.h"
#include "platform/kits/brother/BrotherPrintSettings.h"

namespace quorlane::gfx {
class Image;
}

namespace quorlane::brother {

struct BrotherBitmap {
  int width = 0;   // dots: the whole head
  int height = 0;  // raster lines
  // Rows of rowBytes() bytes; a set bit is a dot, the leftmost in the top bit.
  std::vector<uint8_t> bits;

  int rowBytes() const { return (width + 7) / 8; }
  const uint8_t* row(int y) const { return bits.data() + size_t(y) * rowBytes(); }
  bool dot(int x, int y) const { return row(y)[x / 8] & (0x80 >> (x % 8)); }

  // The page image (one pixel per point) on the media; an error text when the
  // image is empty or memory runs out.
  static std::variant<BrotherBitmap, std::string> render(const gfx::Image& image, const BrotherModel& model,
                                                         const BrotherMedia& media,
                                                         const BrotherPrintSettings& settings);
};

// Dots from a grey plane (0 black .. 255 white), row after row, in place of
// the plane: each value becomes 0 (dot) or 255 (paper). Error diffusion
// spreads each pixel's rounding error over its neighbours (Floyd-Steinberg);
// any other mode thresholds at the middle.
void halftone(std::vector<uint8_t>& grey, int width, int height, int mode);

}  // namespace quorlane::brother

#pragma once
// Windows bitmaps, decoded by gdk-pixbuf's BMP loader (palettes, bit-field
// masks, run-length compression, bottom-up or top-down); sizes beyond
// Image::kMaxPixels are refused before any pixel is allocated.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class BmpCodec {
 public:
  static bool matches(const uint8_t* data, size_t size) { return size >= 26 && data[0] == 'B' && data[1] == 'M'; }
  static Image decode(const uint8_t* data, size_t size, std::string& error);
};

}  // namespace quorlane::gfx

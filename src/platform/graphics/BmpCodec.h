#pragma once
// Windows bitmaps: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, with
// palettes or bit-field masks, bottom-up or top-down.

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

#pragma once
// GIF through giflib: the first frame on its logical screen.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class GifCodec {
 public:
  static bool matches(const uint8_t* data, size_t size) { return size >= 6 && std::equal(data, data + 3, "GIF"); }
  static Image decode(const uint8_t* data, size_t size, std::string& error);
};

}  // namespace quorlane::gfx

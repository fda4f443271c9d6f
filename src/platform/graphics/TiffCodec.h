#pragma once
// TIFF through libtiff (first directory, any photometric libtiff can turn into RGBA).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class TiffCodec {
 public:
  static bool matches(const uint8_t* data, size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
  }
  static Image decode(const uint8_t* data, size_t size, std::string& error);
};

}  // namespace quorlane::gfx

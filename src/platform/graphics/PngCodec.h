#pragma once
// PNG through libpng: decoding of every PNG colour type, encoding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class PngCodec {
 public:
  static bool matches(const uint8_t* data, size_t size) {
    return size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
  }
  static Image decode(const uint8_t* data, size_t size, std::string& error);
  // Empty on failure.
  static std::vector<uint8_t> encode(const Image& image);
};

}  // namespace quorlane::gfx

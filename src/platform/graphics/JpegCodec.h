#pragma once
// JPEG through libjpeg-turbo: decoding (greyscale, RGB, CMYK) with the EXIF
// orientation applied, and encoding with a quality.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class JpegCodec {
 public:
  static bool matches(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  }
  // An upright image, or a null image with `error` set. With `minimumEdge`
  // above 0 the picture is decoded at the smallest of 1/1, 1/2, 1/4 or 1/8
  // of its size whose longer edge still reaches it (scaled DCT: far less
  // work and memory for a thumbnail).
  static Image decode(const uint8_t* data, size_t size, std::string& error, int minimumEdge = 0);
  // Baseline JPEG of the image's colours (alpha is dropped; transparent parts
  // keep their premultiplied colour), quality 1..100. Empty on failure.
  static std::vector<uint8_t> encode(const Image& image, int quality);
  // The orientation recorded in an EXIF (APP1) block; Up when there is none.
  static ImageOrientation exifOrientation(const uint8_t* data, size_t size);
};

}  // namespace quorlane::gfx

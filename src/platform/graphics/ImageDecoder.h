#pragma once
// Turns image files into upright images, recognising the format by content:
// JPEG (EXIF orientation applied), PNG, TIFF, GIF (first frame) and BMP.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class ImageDecoder {
 public:
  // A null image when the bytes are no image this decoder knows or are
  // damaged; `error` then says why.
  static Image decode(const uint8_t* data, size_t size, std::string* error = nullptr);
  static Image decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  static Image load(const std::filesystem::path& path, std::string* error = nullptr);
};

}  // namespace quorlane::gfx

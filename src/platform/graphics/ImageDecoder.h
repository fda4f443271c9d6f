#pragma once
// Turns image files into upright images, recognising the format by content:
// JPEG (EXIF orientation applied), PNG, TIFF, GIF (first frame) and BMP.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class ImageDecoder {
 public:
  // The largest image file read: a photo of the largest image taken
  // (Image::kMaxPixels) is far smaller.
  static constexpr size_t kMaxFileBytes = size_t(256) << 20;
  // The error of a picture of more than Image::kMaxPixels.
  static constexpr const char* kTooLargeError = "Image too large";

  // A null image when the bytes are no image this decoder knows or are
  // damaged; `error` then says why.
  static Image decode(const uint8_t* data, size_t size, std::string* error = nullptr);
  static Image decode(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
  static Image load(const std::filesystem::path& path, std::string* error = nullptr);
  // The type identifier (public.jpeg, public.png, ...) of the image format
  // the bytes start with; none when they start no format decoded here.
  static std::optional<std::string> typeIdentifier(const uint8_t* data, size_t size);

  // An upright image whose longer edge is at most `maxPixelSize` (smaller
  // images stay as they are). JPEGs are decoded at a reduced scale, so a
  // large photo never lives in memory at full size.
  static Image thumbnail(const uint8_t* data, size_t size, int maxPixelSize, std::string* error = nullptr);
  static Image loadThumbnail(const std::filesystem::path& path, int maxPixelSize, std::string* error = nullptr);
  // `image` scaled down to fit `maxPixelSize`; itself when it already fits.
  static Image scaledToFit(const Image& image, int maxPixelSize);
};

}  // namespace quorlane::gfx

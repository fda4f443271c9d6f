#include "platform/graphics/ImageDecoder.h"

#include <fstream>
#include <iterator>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/GifCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/TiffCodec.h"

namespace quorlane::gfx {

Image ImageDecoder::decode(const uint8_t* data, size_t size, std::string* error) {
  std::string message;
  Image image;
  if (!data || size == 0) message = "No image data";
  else if (JpegCodec::matches(data, size)) image = JpegCodec::decode(data, size, message);
  else if (PngCodec::matches(data, size)) image = PngCodec::decode(data, size, message);
  else if (TiffCodec::matches(data, size)) image = TiffCodec::decode(data, size, message);
  else if (GifCodec::matches(data, size)) image = GifCodec::decode(data, size, message);
  else if (BmpCodec::matches(data, size)) image = BmpCodec::decode(data, size, message);
  else message = "Unknown image format";
  if (error) *error = image ? std::string() : message;
  return image;
}

Image ImageDecoder::decode(const std::vector<uint8_t>& bytes, std::string* error) {
  return decode(bytes.data(), bytes.size(), error);
}

Image ImageDecoder::load(const std::filesystem::path& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "Cannot read " + path.string();
    return {};
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return decode(bytes, error);
}

}  // namespace quorlane::gfx

#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <cstring>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PixelFormat.h"

namespace quorlane::gfx {

Image PngCodec::decode(const uint8_t* data, size_t size, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    error = std::string("Cannot decode PNG: ") + png.message;
    return {};
  }
  png.format = PNG_FORMAT_RGBA;
  Image image = Image::create(int(png.width), int(png.height));
  if (!image) {
    png_image_free(&png);
    error = ImageDecoder::kTooLargeError;
    return {};
  }
  // libpng answers straight RGBA bytes; read them into the image's own rows
  // and turn each pixel into a premultiplied word in place.
  uint8_t* pixels = image.mutableData();
  const int stride = image.stride();
  if (!png_image_finish_read(&png, nullptr, pixels, stride, nullptr)) {
    error = std::string("Cannot decode PNG: ") + png.message;
    png_image_free(&png);
    return {};
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&row[x]);
      row[x] = premultipliedPixel(p[0], p[1], p[2], p[3]);
    }
  }
  image.markDirty();
  return image;
}

std::vector<uint8_t> PngCodec::encode(const Image& image) {
  if (image.isNull()) return {};
  std::vector<uint8_t> result;
  auto append = [](void* closure, const unsigned char* bytes, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (cairo_surface_write_to_png_stream(image.surface(), append, &result) != CAIRO_STATUS_SUCCESS) return {};
  return result;
}

}  // namespace quorlane::gfx

#include "platform/graphics/Image.h"

#include <cstring>

namespace quorlane::gfx {

Image::Image(cairo_surface_t* surface) : surface_(surface, cairo_surface_destroy) {}

Image Image::adopt(cairo_surface_t* surface) {
  if (!surface) return {};
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_destroy(surface);
    return {};
  }
  return Image(surface);
}

Image Image::create(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // Cairo zero-fills new image surfaces, so the image starts transparent.
  return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }
int Image::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_.get()) : 0; }

const uint8_t* Image::data() const {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_.get());
  return cairo_image_surface_get_data(surface_.get());
}

uint8_t* Image::mutableData() {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_.get());
  return cairo_image_surface_get_data(surface_.get());
}

void Image::markDirty() {
  if (surface_) cairo_surface_mark_dirty(surface_.get());
}

uint32_t Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  uint32_t value;
  std::memcpy(&value, data() + size_t(y) * stride() + size_t(x) * 4, 4);
  return value;
}

Image Image::copy() const {
  if (!surface_) return {};
  Image result = create(width(), height());
  if (!result) return {};
  const uint8_t* from = data();
  uint8_t* to = result.mutableData();
  const size_t rowBytes = size_t(width()) * 4;
  for (int y = 0; y < height(); ++y) std::memcpy(to + size_t(y) * result.stride(), from + size_t(y) * stride(), rowBytes);
  result.markDirty();
  return result;
}

}  // namespace quorlane::gfx

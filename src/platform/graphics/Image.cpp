/*
 * Image holds a Cairo image surface in a shared_ptr whose deleter is cairo_surface_destroy, so
 * copies share one surface and the last copy releases it. adopt checks that a surface is a healthy
 * ARGB32 image surface. Readers get flushed pixels. Writers must call markDirty afterwards.
 * upright and copy build new surfaces and never change the shared pixels.
 */
#include "platform/graphics/Image.h"

#include <cstring>

namespace quorlane::gfx {

// The shared_ptr owns exactly one Cairo reference, which its deleter gives back.
Image::Image(cairo_surface_t* surface) : surface_(surface, cairo_surface_destroy) {}

Image Image::adopt(cairo_surface_t* surface) {
  if (!surface) return {};
  // A rejected surface is destroyed here, so adopt consumes its argument either way.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_destroy(surface);
    return {};
  }
  return Image(surface);
}

Image Image::create(int width, int height) {
  // The product is formed in 64 bits. 65536×65536 = 2^32 would overflow an int, and here it is
  // refused as above 2^28.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return {};
  // Cairo zero-fills new image surfaces, so the image starts transparent.
  return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }
int Image::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_.get()) : 0; }

const uint8_t* Image::data() const {
  if (!surface_) return nullptr;
  // Flushing first makes pending Cairo drawing visible in memory.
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
  // Rows are `stride` bytes apart and pixels 4 bytes wide.
  std::memcpy(&value, data() + size_t(y) * stride() + size_t(x) * 4, 4);
  return value;
}

Image Image::withOrientation(ImageOrientation orientation) const {
  // Shares the surface; only the tag differs.
  Image result = *this;
  result.orientation_ = orientation;
  return result;
}

Image Image::upright() const {
  // A null image stays null, and an upright one returns its own pixels, shared.
  if (!surface_ || orientation_ == ImageOrientation::Up) return withOrientation(ImageOrientation::Up);
  const int sw = width(), sh = height();
  const bool swap = swapsAxes(orientation_);
  // For example, a 4×3 stored image tagged Right gives a 3×4 result.
  Image result = create(swap ? sh : sw, swap ? sw : sh);
  if (!result) return {};
  const uint8_t* from = data();
  const size_t fromStride = size_t(stride());
  uint8_t* to = result.mutableData();
  const int ow = result.width(), oh = result.height();
  for (int y = 0; y < oh; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(to + size_t(y) * result.stride());
    for (int x = 0; x < ow; ++x) {
      // The stored pixel that lands on (x, y) of the upright picture.
      int sx = x, sy = y;
      switch (orientation_) {
        case ImageOrientation::Up: break;
        case ImageOrientation::UpMirrored: sx = sw - 1 - x; break;
        case ImageOrientation::Down: sx = sw - 1 - x; sy = sh - 1 - y; break;
        case ImageOrientation::DownMirrored: sy = sh - 1 - y; break;
        case ImageOrientation::LeftMirrored: sx = y; sy = x; break;
        // With sh = 3, output (0, 0) reads stored (0, 2), so the stored bottom-left pixel becomes
        // the top-left.
        case ImageOrientation::Right: sx = y; sy = sh - 1 - x; break;
        case ImageOrientation::RightMirrored: sx = sw - 1 - y; sy = sh - 1 - x; break;
        case ImageOrientation::Left: sx = sw - 1 - y; sy = x; break;
      }
      // Since the result's axes are swapped exactly when the mapping swaps them, sx stays below sw
      // and sy below sh.
      std::memcpy(&row[x], from + size_t(sy) * fromStride + size_t(sx) * 4, 4);
    }
  }
  result.markDirty();
  return result;
}

Image Image::copy() const {
  if (!surface_) return {};
  Image result = create(width(), height());
  if (!result) return {};
  const uint8_t* from = data();
  uint8_t* to = result.mutableData();
  // Rows are copied one by one, each surface using its own stride, so only the pixel bytes of each
  // row move.
  const size_t rowBytes = size_t(width()) * 4;
  for (int y = 0; y < height(); ++y) std::memcpy(to + size_t(y) * result.stride(), from + size_t(y) * stride(), rowBytes);
  result.markDirty();
  // The copy keeps the tag, so it still needs upright() to stand.
  result.orientation_ = orientation_;
  return result;
}

}  // namespace quorlane::gfx

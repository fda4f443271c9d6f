#pragma once
// A decoded bitmap: 32-bit pixels, premultiplied alpha, one native-endian
// 0xAARRGGBB word per pixel (Cairo's ARGB32). Copies share the pixels; an image
// is not changed after it is made unless its owner says so (mutableData).

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace quorlane::gfx {

class Image {
 public:
  Image() = default;

  // A transparent image of the given pixel size; a null image when the size is
  // not positive or the pixels cannot be allocated.
  static Image create(int width, int height);
  // Takes over one reference of an image surface; null when the surface failed.
  static Image adopt(cairo_surface_t* surface);

  bool isNull() const { return !surface_; }
  explicit operator bool() const { return !isNull(); }
  int width() const;
  int height() const;
  Size size() const { return {double(width()), double(height())}; }
  int stride() const;
  const uint8_t* data() const;
  // Pixels for writing; call markDirty() after writing them.
  uint8_t* mutableData();
  void markDirty();
  // The 0xAARRGGBB word at (x, y); 0 outside the image.
  uint32_t pixel(int x, int y) const;

  // A deep copy that no longer shares pixels with this image.
  Image copy() const;
  cairo_surface_t* surface() const { return surface_.get(); }

 private:
  explicit Image(cairo_surface_t* surface);
  std::shared_ptr<cairo_surface_t> surface_;
};

}  // namespace quorlane::gfx

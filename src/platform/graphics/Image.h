#pragma once
// A decoded bitmap: 32-bit pixels, premultiplied alpha, one native-endian
// 0xAARRGGBB word per pixel (Cairo's ARGB32). Copies share the pixels; an image
// is not changed after it is made unless its owner says so (mutableData).
// The orientation tells how the stored pixels stand; the decoders answer
// upright images, so it is Up unless a caller tags an image otherwise.

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageOrientation.h"

namespace quorlane::gfx {

class Image {
 public:
  Image() = default;

  // The largest image made: 2^28 pixels (1 GiB). Larger files are refused
  // rather than exhausting memory.
  static constexpr int64_t kMaxPixels = int64_t(1) << 28;

  // A transparent image of the given pixel size; a null image when the size is
  // not positive, too large or the pixels cannot be allocated.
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

  ImageOrientation orientation() const { return orientation_; }
  // The same pixels tagged with another orientation.
  Image withOrientation(ImageOrientation orientation) const;
  // The picture standing upright: the pixels turned and mirrored as the
  // orientation says (all eight cases), tagged Up. Null when out of memory.
  Image upright() const;

  // A deep copy that no longer shares pixels with this image.
  Image copy() const;
  cairo_surface_t* surface() const { return surface_.get(); }

 private:
  explicit Image(cairo_surface_t* surface);
  std::shared_ptr<cairo_surface_t> surface_;
  ImageOrientation orientation_ = ImageOrientation::Up;
};

}  // namespace quorlane::gfx

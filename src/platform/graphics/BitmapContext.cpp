/*
 * Makes drawing contexts over bitmaps: create allocates a new image at the scaled pixel size,
 * forImage draws into an existing one at scale 1, and image() hands back the shared pixels.
 */
#include "platform/graphics/BitmapContext.h"

#include <cmath>

namespace quorlane::gfx {

BitmapContext::BitmapContext(Image image, double scale)
    : GraphicsContext(image.surface()), image_(std::move(image)), scale_(scale) {
  if (scale_ != 1.0) GraphicsContext::scale(scale_, scale_);
}

std::unique_ptr<BitmapContext> BitmapContext::create(Size size, double scale) {
  if (!(scale > 0) || size.isEmpty()) return nullptr;
  // Rounds up so a fractional size still gets whole pixels: 100.5 x 50 at scale 2 gives 201 x 100.
  const double width = std::ceil(size.width * scale), height = std::ceil(size.height * scale);
  if (width > 1e6 || height > 1e6) return nullptr;
  Image image = Image::create(int(width), int(height));
  if (!image) return nullptr;
  return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(image), scale));
}

std::unique_ptr<BitmapContext> BitmapContext::forImage(Image image) {
  if (!image) return nullptr;
  return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(image), 1.0));
}

Image BitmapContext::image() {
  // Flushes so cairo's pending drawing is in the pixels before they are shared.
  cairo_surface_flush(surface());
  return image_;
}

}  // namespace quorlane::gfx

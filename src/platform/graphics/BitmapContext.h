#pragma once
// A drawing context over an ARGB32 bitmap, transparent when made. With a scale
// of 2, a 100 x 50 context has 200 x 100 pixels and draws in the 100 x 50 units.

#include <memory>

#include "platform/graphics/GraphicsContext.h"

namespace quorlane::gfx {

class BitmapContext : public GraphicsContext {
 public:
  // Null when the size is not positive or the pixels cannot be allocated.
  static std::unique_ptr<BitmapContext> create(Size size, double scale = 1.0);
  // Draws into an existing image's pixels.
  static std::unique_ptr<BitmapContext> forImage(Image image);

  int pixelWidth() const { return image_.width(); }
  int pixelHeight() const { return image_.height(); }
  double scaleFactor() const { return scale_; }
  // The bitmap as an image; it shares the pixels, so later drawing shows in it
  // (Image::copy() keeps a snapshot).
  Image image();

 private:
  BitmapContext(Image image, double scale);
  Image image_;
  double scale_;
};

}  // namespace quorlane::gfx

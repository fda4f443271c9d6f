#pragma once
// An image of the view toolkit: pixels with a scale, so its size is in points.
// Named images come from the bundle's "images" folder (SVG drawn at the
// screen's scale, or PNG with optional @2x variants). A missing name gives a
// visible placeholder and a log line instead of nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class Image {
 public:
  Image(gfx::Image pixels, double scale);

  static std::shared_ptr<const Image> imageNamed(const std::string& name);
  // PNG or SVG from a file; null when it cannot be read.
  static std::shared_ptr<const Image> imageWithContentsOfFile(const std::filesystem::path& path);
  // A filled image of `size` points (a stand-in or a swatch).
  static std::shared_ptr<const Image> imageWithColor(Size size, double r, double g, double b, double a = 1);
  // Forgets the images loaded by name (tests that swap the bundle folder).
  static void clearCache();

  Size size() const { return {pixels_.width() / scale_, pixels_.height() / scale_}; }
  double scale() const { return scale_; }
  const gfx::Image& pixels() const { return pixels_; }
  bool isPlaceholder() const { return placeholder_; }
  const std::string& name() const { return name_; }

  // The same pixels drawn stretched between fixed caps (nine-slice).
  std::shared_ptr<const Image> resizableImageWithCapInsets(const EdgeInsets& caps) const;
  const std::optional<EdgeInsets>& capInsets() const { return capInsets_; }

 private:
  gfx::Image pixels_;
  double scale_ = 1;
  std::optional<EdgeInsets> capInsets_;
  bool placeholder_ = false;
  std::string name_;
};

}  // namespace quorlane::ui

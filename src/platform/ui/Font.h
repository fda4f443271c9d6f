#pragma once
// A font of the view toolkit: the system font (DejaVu Sans) and its bold at
// any size, in points.

#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class Font {
 public:
  Font() : font_(gfx::Font::system(17)) {}
  explicit Font(gfx::Font font) : font_(std::move(font)) {}

  static Font systemFontOfSize(double size) { return Font(gfx::Font::system(size)); }
  static Font boldSystemFontOfSize(double size) { return Font(gfx::Font::boldSystem(size)); }
  // A font by the name fontName() gives; unknown names fall back to the system font.
  static Font fontWithName(const std::string& name, double size);

  std::string fontName() const;
  double pointSize() const { return font_.size; }
  bool isBold() const { return font_.bold; }
  double lineHeight() const { return font_.lineHeight(); }
  Font fontWithSize(double size) const { return Font(font_.withSize(size)); }
  const gfx::Font& gfxFont() const { return font_; }

  // The size `text` takes within `constraint`, wrapped at words to the
  // constraint's width and cut at its height.
  Size sizeOfText(const std::string& text, Size constraint) const;
  // The width of `text` on one line.
  double widthOfText(const std::string& text) const;

  bool operator==(const Font&) const = default;

 private:
  gfx::Font font_;
};

}  // namespace quorlane::ui

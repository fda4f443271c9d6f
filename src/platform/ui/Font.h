#pragma once
// A font of the view toolkit: the system font (DejaVu Sans) and its bold at
// any size, in points.

#include <optional>
#include <string>
#include <string_view>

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
  // What of `text` one line of `width` needs laid out: nothing when the
  // whole text may show, else its start, cut at a character boundary past
  // the most such a line shows (no character narrower than a tenth of the
  // size), with `ending` after it to show the cut. Laying a long text out
  // costs its whole length, though a line shows a few dozen characters.
  std::optional<std::string> cutToLine(std::string_view text, double width, std::string_view ending) const;

  bool operator==(const Font&) const = default;

 private:
  gfx::Font font_;
};

}  // namespace quorlane::ui

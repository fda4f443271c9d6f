#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TextLayout.h"

namespace quorlane::ui {

Font Font::fontWithName(const std::string& name, double size) {
  static const std::string kBoldSuffix = "-Bold";
  bool bold = name.size() > kBoldSuffix.size() && name.ends_with(kBoldSuffix);
  std::string family = bold ? name.substr(0, name.size() - kBoldSuffix.size()) : name;
  gfx::Font base = gfx::Font::system(size);
  if (family == "DejaVu Sans Mono" || family == "DejaVu Serif" || family == "DejaVu Sans") base.family = family;
  base.bold = bold;
  return Font(base);
}

std::string Font::fontName() const { return font_.bold ? font_.family + "-Bold" : font_.family; }

Size Font::sizeOfText(const std::string& text, Size constraint) const {
  std::optional<double> width;
  if (constraint.width > 0 && std::isfinite(constraint.width)) width = constraint.width;
  gfx::Size s = gfx::TextLayout::measure(text, font_, width);
  double h = s.height;
  if (constraint.height > 0 && std::isfinite(constraint.height)) h = std::min(h, constraint.height);
  double w = width ? std::min(s.width, *width) : s.width;
  return {w, h};
}

double Font::widthOfText(const std::string& text) const { return gfx::TextLayout::measure(text, font_).width; }

}  // namespace quorlane::ui

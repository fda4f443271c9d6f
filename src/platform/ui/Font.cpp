#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf8.h"
#include "platform/graphics/TextLayout.h"

namespace quorlane::ui {

namespace {
// The narrowest a character is, in parts of the size: a hair space. Marks
// and zero-width characters take less, so a text of them is cut sooner.
constexpr double kNarrowestAdvance = 0.1;
// The longest a character is in UTF-8.
constexpr double kLongestCharacter = 4;
}  // namespace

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

std::optional<std::string> Font::cutToLine(std::string_view text, double width, std::string_view ending) const {
  const double characters = width > 0 && pointSize() > 0 ? std::ceil(width / (pointSize() * kNarrowestAdvance)) : 0;
  const double most = characters * kLongestCharacter;
  if (double(text.size()) <= most) return std::nullopt;
  std::string cut(text.substr(0, utf8CutLength(text, size_t(most))));
  cut += ending;
  return cut;
}

}  // namespace quorlane::ui

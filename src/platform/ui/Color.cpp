/*
 * Pattern colours start as opaque white, and a blend with a pattern on either side switches all at
 * once at t 1, so t 0.5 keeps this colour.
 */
#include "platform/ui/Color.h"

namespace quorlane::ui {

Color Color::patternImage(std::shared_ptr<const Image> image) {
  Color c(1, 1, 1, 1);
  c.pattern_ = std::move(image);
  return c;
}

Color Color::withAlpha(double a) const {
  Color c = *this;
  c.a_ = a;
  return c;
}

Color Color::interpolate(const Color& o, double t) const {
  if (pattern_ || o.pattern_) return t < 1 ? *this : o;
  return {r_ + (o.r_ - r_) * t, g_ + (o.g_ - g_) * t, b_ + (o.b_ - b_) * t, a_ + (o.a_ - a_) * t};
}

}  // namespace quorlane::ui

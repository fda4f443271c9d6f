#pragma once
// A colour with straight (not premultiplied) alpha, each channel 0..1.

#include <cstdint>

namespace quorlane::gfx {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // From 0..255 channel values, as design colours are usually written.
  static constexpr Color rgb255(int r, int g, int b, double a = 1.0) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
  }
  static constexpr Color white(double a = 1.0) { return {1, 1, 1, a}; }
  static constexpr Color black(double a = 1.0) { return {0, 0, 0, a}; }
  static constexpr Color gray(double level, double a = 1.0) { return {level, level, level, a}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace quorlane::gfx

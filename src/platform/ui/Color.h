#pragma once
// Colours in RGBA on a 0-1 scale, or a tiled pattern of an image.

#include <memory>

namespace quorlane::ui {

class Image;

class Color {
 public:
  constexpr Color() = default;
  constexpr Color(double r, double g, double b, double a = 1) : r_(r), g_(g), b_(b), a_(a) {}

  // Components on the 0-255 scale the screens use; alpha stays 0-1.
  static Color rgb255(double r, double g, double b, double a = 1) { return {r / 255, g / 255, b / 255, a}; }
  static Color white(double w, double a = 1) { return {w, w, w, a}; }
  static Color patternImage(std::shared_ptr<const Image> image);

  static Color blackColor() { return white(0); }
  static Color whiteColor() { return white(1); }
  static Color clearColor() { return white(0, 0); }
  static Color grayColor() { return white(0.5); }
  static Color lightGrayColor() { return white(2.0 / 3); }
  static Color darkGrayColor() { return white(1.0 / 3); }
  static Color systemGrayColor() { return rgb255(142, 142, 147); }
  static Color redColor() { return {1, 0, 0}; }
  static Color blueColor() { return {0, 0, 1}; }
  // The tint of system buttons, switches and segmented controls.
  static Color systemBlueColor() { return rgb255(0, 122, 255); }

  double red() const { return r_; }
  double green() const { return g_; }
  double blue() const { return b_; }
  double alpha() const { return a_; }
  const std::shared_ptr<const Image>& pattern() const { return pattern_; }
  bool isClear() const { return a_ <= 0 && !pattern_; }

  Color withAlpha(double a) const;
  // Linear blend towards `other`, t in [0, 1] (animations).
  Color interpolate(const Color& other, double t) const;

  bool operator==(const Color& o) const {
    return r_ == o.r_ && g_ == o.g_ && b_ == o.b_ && a_ == o.a_ && pattern_ == o.pattern_;
  }

 private:
  double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
  std::shared_ptr<const Image> pattern_;
};

}  // namespace quorlane::ui

/*
 * The bar is 150 by 2 points by default. Its fill follows the view's tint color until a color of
 * its own is set, while the track starts as a fixed grey.
 */
#pragma once
// A thin bar filled to the progress (0 to 1).

#include "platform/ui/View.h"

namespace quorlane::ui {

class ProgressView : public View {
 public:
  explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
  const char* className() const override { return "ProgressView"; }

  double progress() const { return progress_; }
  void setProgress(double progress, bool animated = false);
  Color progressTintColor() const { return progressTint_.value_or(tintColor()); }
  void setProgressTintColor(const Color& color);
  Color trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const Color& color);

  // Keeps any positive width it is offered and fixes the height at 2, so a width of 0 or less
  // falls back to 150.
  Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 150, 2}; }
  void draw(Painter& painter, const Rect& rect) override;

 private:
  double progress_ = 0;
  std::optional<Color> progressTint_;
  Color trackTint_ = Color::rgb255(183, 183, 183);
};

}  // namespace quorlane::ui

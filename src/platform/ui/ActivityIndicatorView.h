#pragma once
// A spinner that turns on the Clock while it animates.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
  const char* className() const override { return "ActivityIndicatorView"; }
  // Turns of the spinner per second, in twelfths.
  static constexpr int kStepsPerSecond = 12;

  ActivityIndicatorViewStyle style() const { return style_; }
  void setStyle(ActivityIndicatorViewStyle style);
  Color color() const { return color_; }
  void setColor(const Color& color);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  // The spoke drawn brightest, 0-11; moves once per step while animating.
  int phase() const { return phase_; }

  Size sizeThatFits(Size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  ActivityIndicatorViewStyle style_;
  Color color_;
  Timer timer_;
  int phase_ = 0;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace quorlane::ui

#pragma once
// Recognises a drag once the finger has moved a few points; reports the
// translation since it began and the release velocity.

#include "platform/ui/GestureRecognizer.h"

namespace quorlane::ui {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kHysteresis = 10;

  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second over the last move.
  Point velocityInView(const View* view) const;

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;

 protected:
  void reset() override;

 private:
  Point start_;
  Point velocity_;
};

}  // namespace quorlane::ui

#pragma once
// Recognises one or more taps in place. A tap that waits for a double tap to
// fail fires once the double tap's window has passed on the Clock.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace quorlane::ui {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  // Longest pause between the taps of a multiple tap, in seconds.
  static constexpr double kMultipleTapInterval = 0.35;
  // How far the finger may wander before it is no longer a tap, in points.
  static constexpr double kAllowableMovement = 10;

  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;

 protected:
  void reset() override;

 private:
  void fail();
  int tapsRequired_ = 1;
  int taps_ = 0;
  Point start_;
  Timer nextTapTimer_;
};

}  // namespace quorlane::ui

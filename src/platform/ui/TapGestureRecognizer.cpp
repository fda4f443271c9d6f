/*
 * Counts taps against the Clock. touchesBegan records where the first tap starts and stops the
 * previous tap's timer. touchesMoved fails the gesture once the finger strays too far from that
 * start. touchesEnded counts the tap and either ends the gesture or starts a timer that fails it
 * unless the next tap begins first.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <chrono>
#include <cmath>

namespace quorlane::ui {

void TapGestureRecognizer::touchesBegan(const Touch& touch) {
  GestureRecognizer::touchesBegan(touch);
  if (isPendingRecognition() || state() != GestureRecognizerState::Possible) return;
  nextTapTimer_.cancel();
  // Movement is measured from the first tap's start, so the later taps of a double tap must land
  // within 10 points of it.
  if (taps_ == 0) start_ = touch.windowLocation;
}

void TapGestureRecognizer::touchesMoved(const Touch& touch) {
  GestureRecognizer::touchesMoved(touch);
  if (isPendingRecognition() || state() != GestureRecognizerState::Possible) return;
  Point d = touch.windowLocation - start_;
  if (std::hypot(d.x, d.y) > kAllowableMovement) setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch) {
  GestureRecognizer::touchesEnded(touch);
  if (isPendingRecognition() || state() != GestureRecognizerState::Possible) return;
  // With two taps required, the first end starts the timer and the second ends the gesture.
  if (++taps_ >= tapsRequired_) {
    setState(GestureRecognizerState::Ended);
    return;
  }
  // The timer keeps only a weak reference, so a recognizer freed before it fires is left alone.
  auto weak = std::weak_ptr<GestureRecognizer>(shared_from_this());
  nextTapTimer_ = Timer(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(kMultipleTapInterval)),
                        [weak] {
                          if (auto self = weak.lock()) static_cast<TapGestureRecognizer*>(self.get())->fail();
                        });
}

void TapGestureRecognizer::fail() {
  if (state() != GestureRecognizerState::Possible) return;
  setState(GestureRecognizerState::Failed);
  // Failing also clears the tap count and the timer, so the next touch starts a fresh count.
  reset();
}

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  taps_ = 0;
  nextTapTimer_.cancel();
}

}  // namespace quorlane::ui

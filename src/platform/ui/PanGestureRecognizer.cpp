/*
 * Turns a touch's moves into a pan: it stays Possible until the finger is kHysteresis points from
 * where it went down, then reports Began and Changed, and on lift Ended, or Failed if it never
 * began. start_ holds the down point in window coordinates, which translationInView maps into a
 * view and setTranslation rewrites; velocity_ comes from the latest move alone.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <chrono>
#include <cmath>

#include "platform/ui/View.h"

namespace quorlane::ui {

void PanGestureRecognizer::touchesBegan(const Touch& touch) {
  GestureRecognizer::touchesBegan(touch);
  start_ = touch.windowLocation;
  velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touch& touch) {
  // Read before the base class sees this touch, so dt spans from the touch held until now to this
  // one.
  Clock::TimePoint before = lastTouch_.timestamp;
  GestureRecognizer::touchesMoved(touch);
  double dt = std::chrono::duration<double>(touch.timestamp - before).count();
  Point step = touch.windowLocation - touch.previousWindowLocation;
  // Driven input may come without time passing: take a nominal frame.
  if (dt <= 0) dt = 1.0 / 60;
  // Example: a 5-point step over 1/60 s gives 300 points per second.
  velocity_ = {step.x / dt, step.y / dt};
  if (state() == GestureRecognizerState::Possible) {
    Point d = touch.windowLocation - start_;
    // A move of (6, 8) from the start is exactly 10 points and begins the pan.
    if (std::hypot(d.x, d.y) >= kHysteresis) setState(GestureRecognizerState::Began);
  } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch) {
  GestureRecognizer::touchesEnded(touch);
  if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Ended);
  } else {
    setState(GestureRecognizerState::Failed);
  }
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  Point a = view ? view->convertPointFromView(start_, nullptr) : start_;
  Point b = lastTouch_.locationInView(view);
  return b - a;
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  Point now = lastTouch_.locationInView(view);
  Point startInView{now.x - translation.x, now.y - translation.y};
  start_ = view ? view->convertPointToView(startInView, nullptr) : startInView;
}

// In window coordinates, whatever view is passed.
Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  velocity_ = {};
}

}  // namespace quorlane::ui

/*
 * Draws a fixed-size on/off switch and flips its value when a touch ends near it. setOn and
 * setOnTintColor only change state and request a redraw, while a finished touch also sends
 * value-changed actions. draw reads on_ and onTint_ to color the track and place the knob.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Painter.h"

namespace quorlane::ui {

Switch::Switch(const Rect& frame) : Control({frame.origin, kSize}) {}

void Switch::setFrame(const Rect& frame) {
  // A switch keeps its own size wherever it is put.
  Control::setFrame({frame.origin, kSize});
}

void Switch::setOn(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& color) {
  onTint_ = color;
  setNeedsDisplay();
}

void Switch::endTracking(const Touch& touch) {
  // A negative inset grows the bounds by kTouchSlop on every side, so a finger that drifts
  // slightly outside before lifting still flips the switch. A lift farther away changes nothing
  // and sends no action.
  if (!bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationInView(this))) return;
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(controlevent::ValueChanged);
}

void Switch::draw(Painter& painter, const Rect& rect) {
  double r = rect.height() / 2;
  Color track = on_ ? onTint_ : Color::white(0.9);
  if (!isEnabled()) track = track.withAlpha(0.5);
  painter.fillRect(rect, track, r);
  // The knob is 4 points smaller than the track height and inset 2 points. At height 31 it is 27
  // across, at minX + 2 when off or at maxX - 29 when on.
  Rect knob{on_ ? rect.maxX() - rect.height() + 2 : rect.minX() + 2, rect.minY() + 2, rect.height() - 4,
            rect.height() - 4};
  painter.drawShadow(knob, knob.height() / 2, Color::blackColor(), {0, 2}, 0.2, 2);
  painter.fillEllipse(knob, Color::whiteColor());
}

std::string Switch::displayText() const {
  if (!accessibilityLabel().empty()) return accessibilityLabel();
  return on_ ? "on" : "off";
}

}  // namespace quorlane::ui

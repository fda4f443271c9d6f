/*
 * Keeps three state flags whose setters call stateDidChange only on a real change. Touches become
 * highlight changes, calls to the tracking hooks, and control events sent to the registered
 * targets.
 */
#include "platform/ui/Control.h"

namespace quorlane::ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling also drops the highlight, and one stateDidChange covers both changes.
  if (!enabled) highlighted_ = false;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

// Combines the flags: a disabled, selected control answers Disabled|Selected, and no flags answers
// Normal.
ControlState Control::state() const {
  ControlState s = controlstate::Normal;
  if (highlighted_) s |= controlstate::Highlighted;
  if (!enabled_) s |= controlstate::Disabled;
  if (selected_) s |= controlstate::Selected;
  return s;
}

void Control::addTarget(Action action, ControlEvents events) {
  // An empty action or a zero event mask is not stored.
  if (action && events) targets_.push_back({std::move(action), events});
}

void Control::removeAllTargets() { targets_.clear(); }

bool Control::hasActionsForEvents(ControlEvents events) const {
  for (auto& t : targets_) {
    if (t.events & events) return true;
  }
  return false;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  // Keeps this control alive even if an action drops the last other reference to it.
  auto keep = shared();
  // An action may add or remove targets: run the ones present now.
  auto targets = targets_;
  for (auto& t : targets) {
    if (t.events & events) t.action(*this);
  }
}

bool Control::beginTracking(const Touch&) { return true; }
bool Control::continueTracking(const Touch&) { return true; }
void Control::endTracking(const Touch&) {}
void Control::cancelTracking(const Touch&) {}

bool Control::isInsideWithSlop(const Touch& touch) const {
  return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch.locationInView(this));
}

void Control::touchesBegan(const Touch& touch) {
  // A disabled control hands the touch to View's handling unchanged.
  if (!enabled_) return View::touchesBegan(touch);
  auto keep = shared();
  touchInside_ = true;
  tracking_ = beginTracking(touch);
  setHighlighted(true);
  sendActionsForControlEvents(controlevent::TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
  if (!enabled_) return View::touchesMoved(touch);
  auto keep = shared();
  // Slop lets a finger drift without losing the highlight. With bounds starting at 0, a finger at
  // -50 still counts as inside, and one at -80 does not.
  touchInside_ = isInsideWithSlop(touch);
  setHighlighted(touchInside_);
  // Once a hook answers false, tracking stays off until the next touch begins.
  if (tracking_) tracking_ = continueTracking(touch);
  sendActionsForControlEvents(touchInside_ ? controlevent::TouchDragInside : controlevent::TouchDragOutside);
}

void Control::touchesEnded(const Touch& touch) {
  if (!enabled_) return View::touchesEnded(touch);
  auto keep = shared();
  touchInside_ = isInsideWithSlop(touch);
  if (tracking_) endTracking(touch);
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(touchInside_ ? controlevent::TouchUpInside : controlevent::TouchUpOutside);
  // Reset only after sending, so actions can still read isTouchInside.
  touchInside_ = false;
}

void Control::touchesCancelled(const Touch& touch) {
  if (!enabled_) return View::touchesCancelled(touch);
  auto keep = shared();
  if (tracking_) cancelTracking(touch);
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(controlevent::TouchCancel);
}

}  // namespace quorlane::ui

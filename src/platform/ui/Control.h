#pragma once
// Base of the views that act on touches: enabled, highlighted and selected
// states, tracking of the finger, and actions per control event.

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace quorlane::ui {

class Control : public View {
 public:
  using Action = std::function<void(Control&)>;
  explicit Control(const Rect& frame = {});
  const char* className() const override { return "Control"; }

  // How far outside its bounds a finger may go and still count as inside.
  static constexpr double kTouchSlop = 70;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  ControlState state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // Calls `action` for every event in `events`.
  void addTarget(Action action, ControlEvents events);
  void removeAllTargets();
  void sendActionsForControlEvents(ControlEvents events);
  bool hasActionsForEvents(ControlEvents events) const;

  // Tracking hooks; answering false from begin or continue stops tracking.
  virtual bool beginTracking(const Touch& touch);
  virtual bool continueTracking(const Touch& touch);
  virtual void endTracking(const Touch& touch);
  virtual void cancelTracking(const Touch& touch);

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  // The state changed; redraw or restyle.
  virtual void stateDidChange() { setNeedsDisplay(); }
  bool isInsideWithSlop(const Touch& touch) const;

 private:
  struct Target {
    Action action;
    ControlEvents events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};

}  // namespace quorlane::ui

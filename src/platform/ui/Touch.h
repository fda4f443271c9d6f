#pragma once
// One finger (or the mouse's left button) on the window.

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class View;

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Point windowLocation;
  Point previousWindowLocation;
  int tapCount = 1;
  Clock::TimePoint timestamp{};
  // The view the touch began in; it keeps the touch until the finger lifts.
  std::weak_ptr<View> view;

  // Location in `view`'s coordinates; null means the window.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
};

}  // namespace quorlane::ui

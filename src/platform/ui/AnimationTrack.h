#pragma once
// One property of one view on its way from an old value to its model value.

#include <cstdint>
#include <variant>

#include "platform/foundation/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace quorlane::ui {

enum class AnimatedProperty { Frame, BoundsOrigin, Alpha, BackgroundColor };
using AnimatedValue = std::variant<Rect, Point, double, Color>;

struct AnimationTrack {
  AnimatedProperty property;
  AnimatedValue from;
  Clock::TimePoint start;
  Clock::Duration duration;
  uint64_t animation;

  // 0 before the start, 1 at and after the end.
  double progress(Clock::TimePoint now) const;
  bool finished(Clock::TimePoint now) const { return now >= start + duration; }
};

}  // namespace quorlane::ui

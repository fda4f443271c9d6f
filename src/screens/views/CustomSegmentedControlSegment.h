#pragma once
// A segmented control with nothing of its own; kept as a distinct kind.

#include "platform/ui/SegmentedControl.h"

namespace quorlane {

class CustomSegmentedControlSegment : public ui::SegmentedControl {
 public:
  using ui::SegmentedControl::SegmentedControl;
  const char* className() const override { return "CustomSegmentedControlSegment"; }
};

}  // namespace quorlane

#pragma once
// The segmented control of the dark bars, tinted white.

#include <string>
#include <vector>

#include "platform/ui/SegmentedControl.h"

namespace quorlane {

class CustomSegmentedControl : public ui::SegmentedControl {
 public:
  explicit CustomSegmentedControl(std::vector<std::string> items) : ui::SegmentedControl(std::move(items)) {
    setTintColor(ui::Color::whiteColor());
  }
  const char* className() const override { return "CustomSegmentedControl"; }
};

}  // namespace quorlane

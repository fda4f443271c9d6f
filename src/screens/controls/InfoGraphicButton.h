#pragma once
// The wide button of the about and information screens.

#include "screens/controls/SliceGraphicButton.h"

namespace quorlane {

class InfoGraphicButton : public SliceGraphicButton {
 public:
  explicit InfoGraphicButton(const ui::Rect& frame);
  const char* className() const override { return "InfoGraphicButton"; }
};

}  // namespace quorlane

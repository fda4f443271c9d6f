#pragma once
// The button of the dark top bars (Print, Done and the like).

#include "screens/controls/SliceGraphicButton.h"

namespace quorlane {

class TopbarGraphicButton : public SliceGraphicButton {
 public:
  explicit TopbarGraphicButton(const ui::Rect& frame);
  const char* className() const override { return "TopbarGraphicButton"; }

 protected:
  TopbarGraphicButton(const ui::Rect& frame, const SliceImages& images);
};

}  // namespace quorlane

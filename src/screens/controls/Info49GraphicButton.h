#pragma once
// The taller information button whose title may take several lines.

#include "screens/controls/SliceGraphicButton.h"

namespace quorlane {

class Info49GraphicButton : public SliceGraphicButton {
 public:
  explicit Info49GraphicButton(const ui::Rect& frame);
  const char* className() const override { return "Info49GraphicButton"; }
};

}  // namespace quorlane

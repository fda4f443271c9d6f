#pragma once
// The back button at the left end of the title bar.

#include "screens/controls/SingleGraphicButton.h"

namespace quorlane {

class NavbarBackGraphicButton : public SingleGraphicButton {
 public:
  explicit NavbarBackGraphicButton(const ui::Rect& frame)
      : SingleGraphicButton(frame, "titlebar_back_button", "titlebar_back_button_on") {}
  const char* className() const override { return "NavbarBackGraphicButton"; }
};

}  // namespace quorlane

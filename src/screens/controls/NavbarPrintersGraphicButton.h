#pragma once
// The long printer button of the main navigation bar.

#include "screens/controls/SingleGraphicButton.h"

namespace quorlane {

class NavbarPrintersGraphicButton : public SingleGraphicButton {
 public:
  explicit NavbarPrintersGraphicButton(const ui::Rect& frame)
      : SingleGraphicButton(frame, "titlebar_long_button", "titlebar_long_button_on") {}
  const char* className() const override { return "NavbarPrintersGraphicButton"; }
};

}  // namespace quorlane

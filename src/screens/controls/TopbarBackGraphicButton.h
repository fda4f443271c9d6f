/*
 * A top-bar button whose two left caps are swapped for back-pointing ones; the right and centre
 * slices and the bold title come from the plain top-bar set.
 */
#pragma once
// The top-bar button with a back-pointing left cap.

#include "screens/controls/TopbarGraphicButton.h"

namespace quorlane {

class TopbarBackGraphicButton : public TopbarGraphicButton {
 public:
  explicit TopbarBackGraphicButton(const ui::Rect& frame)
      : TopbarGraphicButton(frame, {"print_button_back_left", "print_button_right", "print_button_center",
                                    "print_button_back_on_left", "print_button_on_right", "print_button_on_center"}) {}
  const char* className() const override { return "TopbarBackGraphicButton"; }
};

}  // namespace quorlane

/*
 * Gives every top-bar button a bold 15-point title; the one-argument constructor supplies the
 * plain print_button slice set through the other constructor.
 */
#include "screens/controls/TopbarGraphicButton.h"

#include "platform/ui/Label.h"

namespace quorlane {

TopbarGraphicButton::TopbarGraphicButton(const ui::Rect& frame)
    : TopbarGraphicButton(frame, {"print_button_left", "print_button_right", "print_button_center",
                                  "print_button_on_left", "print_button_on_right", "print_button_on_center"}) {}

TopbarGraphicButton::TopbarGraphicButton(const ui::Rect& frame, const SliceImages& images)
    : SliceGraphicButton(frame, images) {
  titleLabel()->setFont(ui::Font::boldSystemFontOfSize(15));
}

}  // namespace quorlane

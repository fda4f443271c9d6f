/*
 * Builds the wide sliced button from its six about_button images, with a system 14 title that is
 * black normally, white while pressed and grey while disabled.
 */
#include "screens/controls/InfoGraphicButton.h"

#include "platform/ui/Label.h"

namespace quorlane {

InfoGraphicButton::InfoGraphicButton(const ui::Rect& frame)
    : SliceGraphicButton(frame, {"about_button_left", "about_button_right", "about_button_center",
                                 "about_button_on_left", "about_button_on_right", "about_button_on_center"}) {
  titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  setTitleColor(ui::Color::whiteColor(), ui::controlstate::Highlighted);
  setTitleColor(ui::Color::grayColor(), ui::controlstate::Disabled);
}

}  // namespace quorlane

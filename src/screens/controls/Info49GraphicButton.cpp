/*
 * Builds the taller sliced button from its six about49 images, with a centred system 14 title that
 * is black normally and white while pressed.
 */
#include "screens/controls/Info49GraphicButton.h"

#include "platform/ui/Label.h"

namespace quorlane {

Info49GraphicButton::Info49GraphicButton(const ui::Rect& frame)
    : SliceGraphicButton(frame, {"about49_left", "about49_right", "about49_center", "about49_on_left",
                                 "about49_on_right", "about49_on_center"}) {
  titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  titleLabel()->setNumberOfLines(0);
  titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  // Unlike InfoGraphicButton, no disabled title colour is set.
  setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  setTitleColor(ui::Color::whiteColor(), ui::controlstate::Highlighted);
}

}  // namespace quorlane

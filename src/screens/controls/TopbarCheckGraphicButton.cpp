/*
 * Adds a centred check-box icon over the default top-bar skin and keeps it in step with the stored
 * checked flag.
 */
#include "screens/controls/TopbarCheckGraphicButton.h"

#include "platform/ui/ImageView.h"

namespace quorlane {

TopbarCheckGraphicButton::TopbarCheckGraphicButton(const ui::Rect& frame) : TopbarGraphicButton(frame) {
  // A 60 by 30 frame puts the 22 by 20 icon at x 19, y 5.
  checkImage_ = ui::make<ui::ImageView>(ui::Rect{(frame.width() - 22) / 2, (frame.height() - 20) / 2, 22, 20});
  checkImage_->setImage(ui::Image::imageNamed("icon_unchecked"));
  addSubview(checkImage_);
}

void TopbarCheckGraphicButton::setChecked(bool checked) {
  checked_ = checked;
  checkImage_->setImage(ui::Image::imageNamed(checked ? "icon_checked" : "icon_unchecked"));
}

}  // namespace quorlane

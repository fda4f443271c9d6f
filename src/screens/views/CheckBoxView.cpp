/*
 * Swaps the image between "icon_ok" and "icon_not_ok" with the flag; a new box starts unchecked.
 */
#include "screens/views/CheckBoxView.h"

namespace quorlane {

CheckBoxView::CheckBoxView(const ui::Rect& frame) : ui::ImageView(frame) {
  setImage(ui::Image::imageNamed("icon_not_ok"));
}

void CheckBoxView::setChecked(bool checked) {
  checked_ = checked;
  setImage(ui::Image::imageNamed(checked ? "icon_ok" : "icon_not_ok"));
}

}  // namespace quorlane

#include "screens/controls/TopbarSortGraphicButton.h"

#include "platform/ui/ImageView.h"

namespace quorlane {

TopbarSortGraphicButton::TopbarSortGraphicButton(const ui::Rect& frame) : TopbarGraphicButton(frame) {
  sortImage_ = ui::make<ui::ImageView>(ui::Rect{(frame.width() - 22) / 2, (frame.height() - 22) / 2, 22, 22});
  sortImage_->setImage(ui::Image::imageNamed("icon_sortAZ"));
  addSubview(sortImage_);
}

void TopbarSortGraphicButton::setSortAZ(bool sortAZ) {
  sortAZ_ = sortAZ;
  sortImage_->setImage(ui::Image::imageNamed(sortAZ ? "icon_sortAZ" : "icon_sortZA"));
}

}  // namespace quorlane

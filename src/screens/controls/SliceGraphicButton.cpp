/*
 * Builds a stretchable skin from six image views. The caps keep their size and stay pinned to
 * their sides, while the centre fills the gap and grows with the button through autoresizing. The
 * pressed trio lies exactly over the normal trio, and highlight shows one trio at a time.
 */
#include "screens/controls/SliceGraphicButton.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace quorlane {

namespace {
std::shared_ptr<ui::ImageView> slice(const std::string& name, ui::AutoresizingMask mask) {
  auto view = ui::make<ui::ImageView>(ui::Image::imageNamed(name));
  view->setAutoresizingMask(mask);
  return view;
}
}  // namespace

SliceGraphicButton::SliceGraphicButton(const ui::Rect& frame, const SliceImages& images) : GraphicButton(frame) {
  using namespace ui::autoresizing;
  double width = frame.width();
  leftImage_ = slice(images.left, FlexibleRightMargin | FlexibleHeight);
  selectedLeftImage_ = slice(images.selectedLeft, FlexibleRightMargin | FlexibleHeight);

  rightImage_ = slice(images.right, FlexibleLeftMargin | FlexibleHeight);
  selectedRightImage_ = slice(images.selectedRight, FlexibleLeftMargin | FlexibleHeight);
  // Both right caps are placed by the normal cap's width: a frame 100 wide and a cap 10 wide give
  // x 90.
  double rightEdge = width - rightImage_->width();
  for (auto* right : {&rightImage_, &selectedRightImage_}) {
    ui::Rect f = (*right)->frame();
    f.origin.x = rightEdge;
    (*right)->setFrame(f);
  }

  // The centre stretches between the caps.
  double leftWidth = leftImage_->width();
  for (auto* center : {&centerImage_, &selectedCenterImage_}) {
    *center = slice(center == &centerImage_ ? images.center : images.selectedCenter, FlexibleWidth | FlexibleHeight);
    (*center)->setContentMode(ui::ContentMode::ScaleToFill);
    ui::Rect f = (*center)->frame();
    (*center)->setFrame({leftWidth, f.y(), rightEdge - leftWidth, f.height()});
  }

  for (auto* pressed : {&selectedLeftImage_, &selectedRightImage_, &selectedCenterImage_}) (*pressed)->setHidden(true);
  for (auto* view :
       {&leftImage_, &selectedLeftImage_, &rightImage_, &selectedRightImage_, &centerImage_, &selectedCenterImage_}) {
    // Views are added in this order, so the centres lie above the caps wherever they overlap.
    addSubview(*view);
  }
  // The skin lies under the title.
  bringSubviewToFront(titleLabel().get());
}

void SliceGraphicButton::highlight(bool pressed) {
  for (auto* normal : {&leftImage_, &rightImage_, &centerImage_}) (*normal)->setHidden(pressed);
  for (auto* selected : {&selectedLeftImage_, &selectedRightImage_, &selectedCenterImage_}) {
    (*selected)->setHidden(!pressed);
  }
}

}  // namespace quorlane

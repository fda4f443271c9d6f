/*
 * Stacks a normal and a pressed image view, both stretching with the button, under the title, and
 * shows exactly one of them at a time.
 */
#include "screens/controls/SingleGraphicButton.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace quorlane {

namespace {
std::shared_ptr<ui::ImageView> stretchingImage(const std::string& name) {
  auto view = ui::make<ui::ImageView>(ui::Image::imageNamed(name));
  view->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  return view;
}
}  // namespace

SingleGraphicButton::SingleGraphicButton(const ui::Rect& frame, const std::string& normalImage,
                                         const std::string& selectedImage)
    : GraphicButton(frame) {
  normalImage_ = stretchingImage(normalImage);
  addSubview(normalImage_);
  selectedImage_ = stretchingImage(selectedImage);
  // The pressed image starts hidden, so an untouched button shows the normal one.
  selectedImage_->setHidden(true);
  addSubview(selectedImage_);
  // The skin lies under the title.
  bringSubviewToFront(titleLabel().get());
}

void SingleGraphicButton::highlight(bool pressed) {
  // The two flags are always opposite, so one image stays visible.
  normalImage_->setHidden(pressed);
  selectedImage_->setHidden(!pressed);
}

}  // namespace quorlane

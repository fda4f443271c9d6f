#pragma once
// A button drawn with one image, and a pressed image while a finger is on it.

#include <memory>
#include <string>

#include "screens/controls/GraphicButton.h"

namespace quorlane {

namespace ui {
class ImageView;
}

class SingleGraphicButton : public GraphicButton {
 public:
  SingleGraphicButton(const ui::Rect& frame, const std::string& normalImage, const std::string& selectedImage);
  const char* className() const override { return "SingleGraphicButton"; }

  const std::shared_ptr<ui::ImageView>& normalImage() const { return normalImage_; }
  const std::shared_ptr<ui::ImageView>& selectedImage() const { return selectedImage_; }

  // Shows the pressed image (true) or the normal one.
  void highlight(bool pressed) override;

 private:
  std::shared_ptr<ui::ImageView> normalImage_;
  std::shared_ptr<ui::ImageView> selectedImage_;
};

}  // namespace quorlane

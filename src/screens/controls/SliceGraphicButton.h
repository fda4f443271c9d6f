#pragma once
// A button drawn from three images: fixed left and right caps and a centre
// that stretches between them, with a pressed trio shown while a finger is
// on it.

#include <memory>
#include <string>

#include "screens/controls/GraphicButton.h"

namespace quorlane {

namespace ui {
class ImageView;
}

// The six image names, normal and pressed.
struct SliceImages {
  std::string left, right, center;
  std::string selectedLeft, selectedRight, selectedCenter;
};

class SliceGraphicButton : public GraphicButton {
 public:
  SliceGraphicButton(const ui::Rect& frame, const SliceImages& images);
  const char* className() const override { return "SliceGraphicButton"; }

  const std::shared_ptr<ui::ImageView>& leftImage() const { return leftImage_; }
  const std::shared_ptr<ui::ImageView>& rightImage() const { return rightImage_; }
  const std::shared_ptr<ui::ImageView>& centerImage() const { return centerImage_; }
  const std::shared_ptr<ui::ImageView>& selectedLeftImage() const { return selectedLeftImage_; }
  const std::shared_ptr<ui::ImageView>& selectedRightImage() const { return selectedRightImage_; }
  const std::shared_ptr<ui::ImageView>& selectedCenterImage() const { return selectedCenterImage_; }

  // Shows the pressed slices (true) or the normal ones.
  void highlight(bool pressed) override;

 private:
  std::shared_ptr<ui::ImageView> leftImage_, rightImage_, centerImage_;
  std::shared_ptr<ui::ImageView> selectedLeftImage_, selectedRightImage_, selectedCenterImage_;
};

}  // namespace quorlane

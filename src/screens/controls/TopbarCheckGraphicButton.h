#pragma once
// A top-bar button with a check-box icon; the owning screen sets the state.

#include <memory>

#include "screens/controls/TopbarGraphicButton.h"

namespace quorlane {

class TopbarCheckGraphicButton : public TopbarGraphicButton {
 public:
  explicit TopbarCheckGraphicButton(const ui::Rect& frame);
  const char* className() const override { return "TopbarCheckGraphicButton"; }

  bool checked() const { return checked_; }
  void setChecked(bool checked);
  const std::shared_ptr<ui::ImageView>& checkImage() const { return checkImage_; }

 private:
  std::shared_ptr<ui::ImageView> checkImage_;
  bool checked_ = false;
};

}  // namespace quorlane

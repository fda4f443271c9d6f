#pragma once
// A top-bar button with an A-Z or Z-A icon; the owning screen sets the order.

#include <memory>

#include "screens/controls/TopbarGraphicButton.h"

namespace quorlane {

class TopbarSortGraphicButton : public TopbarGraphicButton {
 public:
  explicit TopbarSortGraphicButton(const ui::Rect& frame);
  const char* className() const override { return "TopbarSortGraphicButton"; }

  bool sortAZ() const { return sortAZ_; }
  void setSortAZ(bool sortAZ);
  const std::shared_ptr<ui::ImageView>& sortImage() const { return sortImage_; }

 private:
  std::shared_ptr<ui::ImageView> sortImage_;
  bool sortAZ_ = true;
};

}  // namespace quorlane

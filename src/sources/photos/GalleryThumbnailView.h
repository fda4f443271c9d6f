#pragma once
// One preview of the photo grid: the photo on a rounded grey tile with a
// check mark in its lower-left corner.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace quorlane {

class GalleryThumbnailView : public ui::View {
 public:
  GalleryThumbnailView();
  const char* className() const override { return "GalleryThumbnailView"; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ImageView>& checkImage() const { return checkImage_; }
  bool checked() const { return checked_; }
  void setChecked(bool checked);

  void setFrame(const ui::Rect& frame) override;

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ImageView> checkImage_;
  bool checked_ = false;
};

}  // namespace quorlane

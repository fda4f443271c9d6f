#include "sources/photos/GalleryThumbnailView.h"

#include <algorithm>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace quorlane {

namespace {
constexpr double kCheckSize = 27;
constexpr double kImageInset = 10;
}  // namespace

GalleryThumbnailView::GalleryThumbnailView() {
  setBackgroundColor(ui::Color(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
  layer().setCornerRadius(8);
  imageView_ = ui::make<ui::ImageView>();
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  addSubview(imageView_);
  checkImage_ = ui::make<ui::ImageView>();
  checkImage_->setImage(ui::Image::imageNamed("icon_not_ok"));
  addSubview(checkImage_);
}

void GalleryThumbnailView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  const double side = std::max(0.0, std::min(frame.size.width, frame.size.height) - kImageInset);
  imageView_->setFrame({(frame.size.width - side) / 2, (frame.size.height - side) / 2, side, side});
  checkImage_->setFrame({10, frame.size.height - 37, kCheckSize, kCheckSize});
}

void GalleryThumbnailView::setChecked(bool checked) {
  checked_ = checked;
  checkImage_->setImage(ui::Image::imageNamed(checked ? "icon_ok" : "icon_not_ok"));
}

}  // namespace quorlane

#include "sources/photos/GalleryCell.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/containers/DeviceTraits.h"
#include "sources/photos/GalleryThumbnailView.h"

namespace quorlane {

GalleryCell::GalleryCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

int GalleryCell::previewsPerRow() { return DeviceTraits::isTablet() ? 4 : 3; }

double GalleryCell::preferredHeight() { return DeviceTraits::isTablet() ? 130 : 85; }

std::vector<std::shared_ptr<GalleryThumbnailView>> GalleryCell::previews() const {
  std::vector<std::shared_ptr<GalleryThumbnailView>> previews;
  for (const auto& view : contentView()->subviews()) {
    if (auto preview = std::dynamic_pointer_cast<GalleryThumbnailView>(view)) previews.push_back(preview);
  }
  return previews;
}

void GalleryCell::setIndexes(const std::vector<int>& indexes, const std::vector<bool>& checked) {
  if (indexes.size() != checked.size()) {
    QLOG_INFO("GalleryCell: Unexpected arguments");
    return;
  }
  prepareForReuse();
  auto placeholder = ui::Image::imageNamed("placeholder");
  for (size_t i = 0; i < indexes.size(); ++i) {
    auto preview = ui::make<GalleryThumbnailView>();
    preview->setTag(indexes[i]);
    preview->setAccessibilityLabel("Photo " + std::to_string(indexes[i] + 1));
    preview->imageView()->setImage(placeholder);
    preview->setChecked(checked[i]);
    std::weak_ptr<GalleryCell> weakSelf = std::static_pointer_cast<GalleryCell>(shared_from_this());
    preview->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& tap) {
      auto self = weakSelf.lock();
      auto* tapped = dynamic_cast<GalleryThumbnailView*>(tap.view());
      if (self && tapped) self->previewTapGesture_Activated(*tapped);
    }));
    contentView()->addSubview(preview);
  }
  setNeedsLayout();
}

void GalleryCell::setThumbnail(const gfx::Image& image, int position) {
  auto all = previews();
  if (position < 0 || size_t(position) >= all.size()) return;
  all[size_t(position)]->imageView()->setImage(
      image ? std::make_shared<const ui::Image>(image, ui::Device::current().screenScale()) : nullptr);
}

void GalleryCell::checkAll(bool checked) {
  for (auto& preview : previews()) preview->setChecked(checked);
}

void GalleryCell::prepareForReuse() {
  auto subviews = contentView()->subviews();
  for (auto& view : subviews) view->removeFromSuperview();
}

void GalleryCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double slot = (width() - 5) / previewsPerRow();
  int i = 0;
  for (auto& preview : previews()) {
    preview->setFrame({5 + i * slot, 3, slot - 5, height() - 6});
    ++i;
  }
}

void GalleryCell::previewTapGesture_Activated(GalleryThumbnailView& preview) {
  preview.setChecked(!preview.checked());
  if (auto delegate = delegate_.lock()) delegate->galleryCell_index_checked(*this, preview.tag(), preview.checked());
}

}  // namespace quorlane

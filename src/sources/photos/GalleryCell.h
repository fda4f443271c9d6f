#pragma once
// One row of the photo grid: a few previews side by side, each ticked or
// not. A tap on a preview flips its tick and tells the delegate.

#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane {

class GalleryCell;
class GalleryThumbnailView;

class GalleryCellDelegate {
 public:
  virtual ~GalleryCellDelegate() = default;
  virtual void galleryCell_index_checked(GalleryCell& cell, int index, bool checked) = 0;
};

class GalleryCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "galleryImagesCell";

  GalleryCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "GalleryCell"; }

  static int previewsPerRow();
  static double preferredHeight();

  std::weak_ptr<GalleryCellDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<GalleryCellDelegate> delegate) { delegate_ = std::move(delegate); }

  // Rebuilds the row: one preview per photo index, ticked by the matching flag.
  void setIndexes(const std::vector<int>& indexes, const std::vector<bool>& checked);
  // The thumbnail of the preview at `position` in the row; a null image
  // clears it.
  void setThumbnail(const gfx::Image& image, int position);
  void checkAll(bool checked);
  std::vector<std::shared_ptr<GalleryThumbnailView>> previews() const;

  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  void previewTapGesture_Activated(GalleryThumbnailView& preview);
  std::weak_ptr<GalleryCellDelegate> delegate_;
};

}  // namespace quorlane

#pragma once
// The photo grid: the thumbnails of one photo source in rows, ticked by tap,
// with a sort toggle, a tick-all toggle and a counter in the top bar. Print
// turns the ticked photos into pages in the source's own order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"
#include "sources/photos/GalleryCell.h"
#include "sources/photos/ThumbnailCache.h"

namespace quorlane {

class TopBar;
class TopbarCheckGraphicButton;
class TopbarSortGraphicButton;
namespace ui {
class Label;
}

class GalleryImagesController : public CustomTableViewController,
                                public ThumbnailCacheDelegate,
                                public GalleryCellDelegate {
 public:
  // Call initWithCache: the grid becomes the cache's owner.
  explicit GalleryImagesController(std::shared_ptr<ThumbnailCache> cache);
  static std::shared_ptr<GalleryImagesController> initWithCache(std::shared_ptr<ThumbnailCache> cache);

  const std::shared_ptr<ThumbnailCache>& cache() const { return cache_; }
  const std::optional<std::string>& contentSubType() const { return contentSubType_; }
  void setContentSubType(std::optional<std::string> subType) { contentSubType_ = std::move(subType); }
  const std::vector<int>& checkedIndexes() const { return checkedIndexes_; }
  const std::shared_ptr<TopbarCheckGraphicButton>& checkAllBtn() const { return checkAllBtn_; }
  const std::shared_ptr<TopbarSortGraphicButton>& sortBtn() const { return sortBtn_; }
  const std::shared_ptr<ui::Label>& checkedLabel() const { return checkedLabel_; }
  const std::shared_ptr<TopBar>& topBar() const { return topBar_; }

  void viewDidLoad() override;
  void refreshCheckedLabel();
  void sortBtnTouched();
  void checkAllBtnTouched();
  void printBtn_Touched();

  // The photo index shown at a display position, and back (the same mapping).
  int photoIndexForPosition(int position);

  void thumbnailCache_Initialized() override;
  void thumbnailCache_ResolvedImage(const gfx::Image& image, int32_t index) override;
  void galleryCell_index_checked(GalleryCell& cell, int index, bool checked) override;
  void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;

 private:
  bool sortAZ() const;
  std::shared_ptr<ThumbnailCache> cache_;
  std::vector<int> checkedIndexes_;
  std::shared_ptr<TopBar> topBar_;
  std::shared_ptr<TopbarCheckGraphicButton> checkAllBtn_;
  std::shared_ptr<TopbarSortGraphicButton> sortBtn_;
  std::shared_ptr<ui::Label> checkedLabel_;
  std::optional<std::string> contentSubType_;
};

}  // namespace quorlane

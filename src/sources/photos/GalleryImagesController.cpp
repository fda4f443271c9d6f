#include "sources/photos/GalleryImagesController.h"

#include <algorithm>
#include <cmath>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PhotoPageProvider.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/controls/TopbarSortGraphicButton.h"
#include "screens/views/TopBar.h"

namespace quorlane {

GalleryImagesController::GalleryImagesController(std::shared_ptr<ThumbnailCache> cache) : cache_(std::move(cache)) {}

std::shared_ptr<GalleryImagesController> GalleryImagesController::initWithCache(std::shared_ptr<ThumbnailCache> cache) {
  auto grid = std::make_shared<GalleryImagesController>(cache);
  if (cache) cache->setOwner(std::static_pointer_cast<ThumbnailCacheDelegate>(grid));
  return grid;
}

bool GalleryImagesController::sortAZ() const {
  auto settings = globals().settings;
  return settings ? settings->gallerySortAZ() : true;
}

void GalleryImagesController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  std::weak_ptr<GalleryImagesController> weak = std::static_pointer_cast<GalleryImagesController>(shared());
  auto action = [weak](void (GalleryImagesController::*member)()) {
    return [weak, member](ui::Control&) {
      if (auto self = weak.lock()) ((*self).*member)();
    };
  };
  topBar_ = TopBar::topBarWithSuperview(*view());
  topBar_->printButton()->addTarget(action(&GalleryImagesController::printBtn_Touched),
                                    ui::controlevent::TouchUpInside);
  auto& table = tableView();
  table->setFrame({0, topBar_->bottom(), view()->width(), view()->height() - topBar_->height()});
  table->setShowsSeparators(false);

  sortBtn_ = ui::make<TopbarSortGraphicButton>(ui::Rect{5, 6, 32, 32});
  sortBtn_->setSortAZ(sortAZ());
  sortBtn_->setAccessibilityLabel("Sort");
  sortBtn_->addTarget(action(&GalleryImagesController::sortBtnTouched), ui::controlevent::TouchUpInside);
  topBar_->addSubview(sortBtn_);
  checkAllBtn_ = ui::make<TopbarCheckGraphicButton>(ui::Rect{sortBtn_->right() + 8, 6, 32, 32});
  checkAllBtn_->setAccessibilityLabel("Select all");
  checkAllBtn_->addTarget(action(&GalleryImagesController::checkAllBtnTouched), ui::controlevent::TouchUpInside);
  topBar_->addSubview(checkAllBtn_);
  checkedLabel_ = ui::make<ui::Label>(ui::Rect{checkAllBtn_->right() + 10, 5, view()->width() / 2, 34});
  checkedLabel_->setBackgroundColor(ui::Color::clearColor());
  checkedLabel_->setTextColor(ui::Color::whiteColor());
  checkedLabel_->setFont(ui::Font::systemFontOfSize(13));
  topBar_->addSubview(checkedLabel_);
  checkedIndexes_.clear();
  refreshCheckedLabel();
}

void GalleryImagesController::refreshCheckedLabel() {
  if (!checkedLabel_) return;
  checkedLabel_->setText(localized("gallery.selected") + ": " + std::to_string(checkedIndexes_.size()) + " / " +
                         std::to_string(cache_ ? cache_->count() : 0));
}

int GalleryImagesController::photoIndexForPosition(int position) {
  const int count = cache_ ? int(cache_->count()) : 0;
  return sortAZ() ? count - 1 - position : position;
}

void GalleryImagesController::galleryCell_index_checked(GalleryCell&, int index, bool checked) {
  auto found = std::find(checkedIndexes_.begin(), checkedIndexes_.end(), index);
  if (checked && found == checkedIndexes_.end()) checkedIndexes_.push_back(index);
  if (!checked && found != checkedIndexes_.end()) checkedIndexes_.erase(found);
  checkAllBtn_->setChecked(cache_ && checkedIndexes_.size() == cache_->count());
  refreshCheckedLabel();
}

void GalleryImagesController::sortBtnTouched() {
  if (auto settings = globals().settings) settings->setGallerySortAZ(!settings->gallerySortAZ());
  sortBtn_->setSortAZ(sortAZ());
  tableView()->reloadData();
}

void GalleryImagesController::checkAllBtnTouched() {
  checkAllBtn_->setChecked(!checkAllBtn_->checked());
  checkedIndexes_.clear();
  if (checkAllBtn_->checked() && cache_) {
    for (int i = 0; i < int(cache_->count()); ++i) checkedIndexes_.push_back(i);
  }
  for (auto& cell : tableView()->visibleCells()) {
    if (auto row = std::dynamic_pointer_cast<GalleryCell>(cell)) row->checkAll(checkAllBtn_->checked());
  }
  refreshCheckedLabel();
}

void GalleryImagesController::printBtn_Touched() {
  if (checkedIndexes_.empty() || !cache_) {
    Utils::alertError(localized("error.no-selection"));
    return;
  }
  std::vector<int64_t> indexes(checkedIndexes_.begin(), checkedIndexes_.end());
  std::sort(indexes.begin(), indexes.end());
  auto provider = std::make_shared<PhotoPageProvider>(cache_->fullSizePhotoCache(indexes));
  provider->setContentSubType(contentSubType_);
  auto manager = globals().printManager;
  if (!manager) return;
  manager->setPageProvider(provider);
  manager->print();
}

void GalleryImagesController::thumbnailCache_Initialized() {
  tableView()->reloadData();
  refreshCheckedLabel();
}

void GalleryImagesController::thumbnailCache_ResolvedImage(const gfx::Image& image, int32_t index) {
  const int perRow = GalleryCell::previewsPerRow();
  const int position = photoIndexForPosition(index);
  if (position < 0) return;
  // Only a row on screen takes it; a row scrolled away asks again when shown.
  const auto path = ui::IndexPath::forRow(position / perRow, 0);
  const auto visible = tableView()->indexPathsForVisibleRows();
  if (std::find(visible.begin(), visible.end(), path) == visible.end()) return;
  if (auto cell = std::dynamic_pointer_cast<GalleryCell>(tableView()->cellForRowAtIndexPath(path))) {
    cell->setThumbnail(image, position % perRow);
  }
}

void GalleryImagesController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) { tableView()->reloadData(); }

int GalleryImagesController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  const int count = cache_ ? int(cache_->count()) : 0;
  const int perRow = GalleryCell::previewsPerRow();
  return (count + perRow - 1) / perRow;
}

std::optional<double> GalleryImagesController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return GalleryCell::preferredHeight();
}

std::shared_ptr<ui::TableViewCell> GalleryImagesController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<GalleryCell>(table.dequeueReusableCellWithIdentifier(GalleryCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<GalleryCell>(ui::TableViewCellStyle::Default, GalleryCell::kReuseIdentifier);
  const int perRow = GalleryCell::previewsPerRow();
  const int count = cache_ ? int(cache_->count()) : 0;
  std::vector<int> indexes;
  std::vector<bool> checked;
  for (int position = path.row * perRow; position < std::min((path.row + 1) * perRow, count); ++position) {
    const int index = photoIndexForPosition(position);
    indexes.push_back(index);
    checked.push_back(std::find(checkedIndexes_.begin(), checkedIndexes_.end(), index) != checkedIndexes_.end());
  }
  cell->setDelegate(std::static_pointer_cast<GalleryCellDelegate>(
      std::static_pointer_cast<GalleryImagesController>(shared())));
  cell->setIndexes(indexes, checked);
  for (int index : indexes) cache_->resolveImage(index);
  return cell;
}

}  // namespace quorlane

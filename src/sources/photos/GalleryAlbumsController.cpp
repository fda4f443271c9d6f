#include "sources/photos/GalleryAlbumsController.h"

#include "core/analytics/VNTAnalytics.h"
#include "platform/foundation/Localization.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/views/Palette.h"
#include "screens/views/TableHeaderView.h"
#include "sources/photos/AlbumRow.h"
#include "sources/photos/GalleryImagesController.h"

namespace quorlane {

std::shared_ptr<GalleryAlbumsController> GalleryAlbumsController::initWithAlbumCache(std::shared_ptr<AlbumCache> cache) {
  auto list = std::make_shared<GalleryAlbumsController>(cache);
  if (cache) cache->setOwner(std::static_pointer_cast<AlbumCacheDelegate>(list));
  return list;
}

void GalleryAlbumsController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  VNTAnalytics::log("source_open_images");
  setTitle(localized("gallery.title"));
  auto& table = tableView();
  table->setBackgroundColor(Palette::background());
  table->setBounces(false);
  table->setTableFooterView(ui::make<ui::View>());
}

void GalleryAlbumsController::albumCache_Initialized() {
  if (isViewLoaded()) tableView()->reloadData();
}

void GalleryAlbumsController::albumCache_ResolvedThumbnail(const gfx::Image& image, int64_t index) {
  if (isViewLoaded()) AlbumRow::setPicture(*tableView(), index, image);
}

int GalleryAlbumsController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return cache_ ? int(cache_->count()) : 0;
}

std::optional<std::string> GalleryAlbumsController::tableView_titleForHeaderInSection(ui::TableView&, int) {
  return localized("gallery.albums");
}

std::optional<double> GalleryAlbumsController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

std::shared_ptr<ui::View> GalleryAlbumsController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::headerWithWidth(view()->width(), localized("gallery.albums"));
}

std::shared_ptr<ui::TableViewCell> GalleryAlbumsController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ui::IndexPath& path) {
  auto cell = AlbumRow::cell(table, "galleryCell", cache_->albumName(path.row));
  cache_->resolveThumbnail(path.row);
  return cell;
}

void GalleryAlbumsController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto album = cache_->thumbnailCache(path.row);
  if (!album) return;
  auto grid = GalleryImagesController::initWithCache(album);
  grid->setTitle(cache_->albumName(path.row));
  grid->setContentSubType(std::string("images"));
  pushDetailController(grid);
  if (!DeviceTraits::isTablet()) table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane

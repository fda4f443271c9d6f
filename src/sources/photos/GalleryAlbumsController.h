#pragma once
// The albums of the photo library, each with a picture; a row opens the
// album as a photo grid.

#include <memory>

#include "screens/controllers/CustomTableViewController.h"
#include "sources/photos/AlbumCache.h"

namespace quorlane {

class GalleryAlbumsController : public CustomTableViewController, public AlbumCacheDelegate {
 public:
  explicit GalleryAlbumsController(std::shared_ptr<AlbumCache> cache) : cache_(std::move(cache)) {}
  // The list becomes the cache's owner.
  static std::shared_ptr<GalleryAlbumsController> initWithAlbumCache(std::shared_ptr<AlbumCache> cache);

  const std::shared_ptr<AlbumCache>& cache() const { return cache_; }

  void viewDidLoad() override;
  void albumCache_Initialized() override;
  void albumCache_ResolvedThumbnail(const gfx::Image& image, int64_t index) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<std::string> tableView_titleForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<AlbumCache> cache_;
};

}  // namespace quorlane

#pragma once
// The albums of the photo library: the folders inside the pictures folder,
// in name order, hidden ones left out.

#include <filesystem>
#include <vector>

#include "sources/photos/AlbumCache.h"

namespace quorlane {

class PhoneAlbumCache : public AlbumCache {
 public:
  PhoneAlbumCache();
  explicit PhoneAlbumCache(std::filesystem::path library);

  const std::vector<std::filesystem::path>& groups() const { return groups_; }

  // Tells the new owner that the list is ready.
  void setOwner(std::weak_ptr<AlbumCacheDelegate> owner) override;
  uint64_t count() override { return groups_.size(); }
  std::string albumName(int64_t index) override;
  // The album's last picture, the one its row ends up showing.
  void resolveThumbnail(int64_t index) override;
  std::shared_ptr<ThumbnailCache> thumbnailCache(int64_t index) override;

 private:
  bool valid(int64_t index) const { return index >= 0 && uint64_t(index) < groups_.size(); }
  std::vector<std::filesystem::path> groups_;
};

}  // namespace quorlane

#pragma once
// The photos of one photo-library album (a folder of the pictures folder).

#include <filesystem>
#include <vector>

#include "sources/photos/ThumbnailCache.h"

namespace quorlane {

class PhoneThumbnailCache : public ThumbnailCache {
 public:
  explicit PhoneThumbnailCache(const std::filesystem::path& collection);

  const std::vector<std::filesystem::path>& assets() const { return assets_; }
  uint64_t count() override { return assets_.size(); }
  void resolveImage(int32_t index) override;
  std::shared_ptr<PhotoCache> fullSizePhotoCache(const std::vector<int64_t>& indexes) override;

 private:
  std::vector<std::filesystem::path> assets_;
};

}  // namespace quorlane

#pragma once
// The image album that the share extension fills ("Album.imgprint" in the
// shared folder), read once when the cache is made.

#include <filesystem>
#include <vector>

#include "sources/photos/ThumbnailCache.h"

namespace quorlane {

class SharedImageThumbnailCache : public ThumbnailCache {
 public:
  SharedImageThumbnailCache();
  // Tests and other albums: the image files of `album`.
  explicit SharedImageThumbnailCache(std::filesystem::path album);

  const std::vector<std::filesystem::path>& sharedImages() const { return sharedImages_; }

  uint64_t count() override { return sharedImages_.size(); }
  void resolveImage(int32_t index) override;
  std::shared_ptr<PhotoCache> fullSizePhotoCache(const std::vector<int64_t>& indexes) override;

  static gfx::Image createThumbnailForPath(const std::filesystem::path& path);

 private:
  void setup();
  std::filesystem::path album_;
  std::vector<std::filesystem::path> sharedImages_;
};

}  // namespace quorlane

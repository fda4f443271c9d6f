#pragma once
// The photos of one album of the social network: empty until the album's
// first reply page arrives (at most 500 photos; later pages are not read).

#include <memory>
#include <string>
#include <vector>

#include "sources/photos/ThumbnailCache.h"

namespace quorlane {

class FacebookThumbnailCache : public ThumbnailCache, public std::enable_shared_from_this<FacebookThumbnailCache> {
 public:
  static constexpr int kPageLimit = 500;

  // Starts the album's photo request.
  static std::shared_ptr<FacebookThumbnailCache> initWithAlbumId(const std::string& albumId);

  const std::vector<std::string>& thumbnailUrls() const { return thumbnailUrls_; }
  const std::vector<std::string>& photoUrls() const { return photoUrls_; }

  uint64_t count() override { return thumbnailUrls_.size(); }
  void resolveImage(int32_t index) override;
  std::shared_ptr<PhotoCache> fullSizePhotoCache(const std::vector<int64_t>& indexes) override;

 private:
  void requestPhotos(const std::string& albumId);
  std::vector<std::string> thumbnailUrls_;
  std::vector<std::string> photoUrls_;
};

}  // namespace quorlane

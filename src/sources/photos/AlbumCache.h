#pragma once
// The albums of a photo library for the album list: names, one picture each
// and a thumbnail cache per album. Answers go to the owner on the main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

namespace quorlane {

class ThumbnailCache;

class AlbumCacheDelegate {
 public:
  virtual ~AlbumCacheDelegate() = default;
  virtual void albumCache_Initialized() = 0;
  virtual void albumCache_ResolvedThumbnail(const gfx::Image& image, int64_t index) = 0;
};

class AlbumCache {
 public:
  virtual ~AlbumCache() = default;
  virtual uint64_t count() = 0;
  virtual std::string albumName(int64_t index) = 0;
  virtual void resolveThumbnail(int64_t index) = 0;
  virtual std::shared_ptr<ThumbnailCache> thumbnailCache(int64_t index) = 0;

  std::weak_ptr<AlbumCacheDelegate> owner() const { return owner_; }
  virtual void setOwner(std::weak_ptr<AlbumCacheDelegate> owner) { owner_ = std::move(owner); }

 private:
  std::weak_ptr<AlbumCacheDelegate> owner_;
};

}  // namespace quorlane

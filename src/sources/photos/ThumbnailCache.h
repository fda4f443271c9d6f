#pragma once
// A photo source of the photo grid: counts its photos, delivers small
// previews on request and makes, for the ticked photos, the photo cache that
// prints them. Answers go to the owner on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "printing/providers/PhotoCache.h"

namespace quorlane {

class ThumbnailCacheDelegate {
 public:
  virtual ~ThumbnailCacheDelegate() = default;
  // The photo list is ready or has changed.
  virtual void thumbnailCache_Initialized() = 0;
  // The preview of one photo; a null image when it cannot be made.
  virtual void thumbnailCache_ResolvedImage(const gfx::Image& image, int32_t index) = 0;
};

class ThumbnailCache {
 public:
  virtual ~ThumbnailCache() = default;
  virtual uint64_t count() = 0;
  // Asks for the preview of photo `index`; it comes later through the owner.
  virtual void resolveImage(int32_t index) = 0;
  // A new photo cache over the photos whose index is listed, in ascending
  // index order whatever the order and repeats of `indexes`.
  virtual std::shared_ptr<PhotoCache> fullSizePhotoCache(const std::vector<int64_t>& indexes) = 0;

  std::weak_ptr<ThumbnailCacheDelegate> owner() const { return owner_; }
  void setOwner(std::weak_ptr<ThumbnailCacheDelegate> owner) { owner_ = std::move(owner); }

 protected:
  // Posts an answer to the owner on the main thread, if it is still there.
  void answerOwner(const gfx::Image& image, int32_t index) const;
  // Makes the preview with `work` on the worker pool, then answers the owner
  // on the main thread; with `dropNull` a failed preview is not answered.
  void resolveInBackground(int32_t index, std::function<gfx::Image()> work, bool dropNull = false) const;
  void announceInitialized() const;
  // The positions of `items` chosen by `indexes`, ascending, each once.
  template <typename T>
  static std::vector<T> pickAscending(const std::vector<T>& items, const std::vector<int64_t>& indexes);

 private:
  std::weak_ptr<ThumbnailCacheDelegate> owner_;
};

template <typename T>
std::vector<T> ThumbnailCache::pickAscending(const std::vector<T>& items, const std::vector<int64_t>& indexes) {
  std::vector<T> picked;
  for (size_t i = 0; i < items.size(); ++i) {
    for (int64_t index : indexes) {
      if (index == int64_t(i)) {
        picked.push_back(items[i]);
        break;
      }
    }
  }
  return picked;
}

}  // namespace quorlane

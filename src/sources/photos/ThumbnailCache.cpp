#include "sources/photos/ThumbnailCache.h"

#include "platform/foundation/RunLoop.h"

namespace quorlane {

void ThumbnailCache::answerOwner(const gfx::Image& image, int32_t index) const {
  dispatch::main([owner = owner_, image, index] {
    if (auto delegate = owner.lock()) delegate->thumbnailCache_ResolvedImage(image, index);
  });
}

void ThumbnailCache::resolveInBackground(int32_t index, std::function<gfx::Image()> work, bool dropNull) const {
  dispatch::global([owner = owner_, work = std::move(work), index, dropNull] {
    gfx::Image image = work();
    if (!image && dropNull) return;
    dispatch::main([owner, image, index] {
      if (auto delegate = owner.lock()) delegate->thumbnailCache_ResolvedImage(image, index);
    });
  });
}

void ThumbnailCache::announceInitialized() const {
  dispatch::main([owner = owner_] {
    if (auto delegate = owner.lock()) delegate->thumbnailCache_Initialized();
  });
}

}  // namespace quorlane

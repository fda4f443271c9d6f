#include "sources/photos/SharedImageThumbnailCache.h"

#include <algorithm>

#include "core/util/DirectoryManager.h"
#include "platform/foundation/Log.h"
#include "sources/photos/FileThumbnail.h"
#include "sources/photos/SharedImageCache.h"

namespace quorlane {

SharedImageThumbnailCache::SharedImageThumbnailCache() : SharedImageThumbnailCache(DirectoryManager::shareImagesPath()) {}

SharedImageThumbnailCache::SharedImageThumbnailCache(std::filesystem::path album) : album_(std::move(album)) { setup(); }

void SharedImageThumbnailCache::setup() {
  std::error_code error;
  for (std::filesystem::directory_iterator it(album_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(".")) sharedImages_.push_back(it->path());
  }
  // Name order: the extension numbers its files, so this is the order of sharing.
  std::sort(sharedImages_.begin(), sharedImages_.end());
}

gfx::Image SharedImageThumbnailCache::createThumbnailForPath(const std::filesystem::path& path) {
  return FileThumbnail::create(path, FileThumbnail::pixelSize(FileThumbnail::gridEdge()));
}

void SharedImageThumbnailCache::resolveImage(int32_t index) {
  if (index < 0 || uint64_t(index) >= count()) {
    QLOG_INFO("Index outside group, maybe group has changed during processing");
    answerOwner(gfx::Image(), index);
    return;
  }
  const int pixels = FileThumbnail::pixelSize(FileThumbnail::gridEdge());  // the screen is read on the main thread
  resolveInBackground(index, [path = sharedImages_[size_t(index)], pixels] { return FileThumbnail::create(path, pixels); });
}

std::shared_ptr<PhotoCache> SharedImageThumbnailCache::fullSizePhotoCache(const std::vector<int64_t>& indexes) {
  return std::make_shared<SharedImageCache>(pickAscending(sharedImages_, indexes));
}

}  // namespace quorlane

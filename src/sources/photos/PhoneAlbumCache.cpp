#include "sources/photos/PhoneAlbumCache.h"

#include <algorithm>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PhotoLibrary.h"
#include "sources/photos/FileThumbnail.h"
#include "sources/photos/PhoneThumbnailCache.h"

namespace quorlane {

PhoneAlbumCache::PhoneAlbumCache() : PhoneAlbumCache(Paths::pictures()) {}

PhoneAlbumCache::PhoneAlbumCache(std::filesystem::path library) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(library, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with(".")) continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) groups_.push_back(it->path());
  }
  std::sort(groups_.begin(), groups_.end());
}

void PhoneAlbumCache::setOwner(std::weak_ptr<AlbumCacheDelegate> owner) {
  AlbumCache::setOwner(owner);
  dispatch::main([owner] {
    if (auto delegate = owner.lock()) delegate->albumCache_Initialized();
  });
}

std::string PhoneAlbumCache::albumName(int64_t index) {
  return valid(index) ? groups_[size_t(index)].filename().string() : std::string();
}

void PhoneAlbumCache::resolveThumbnail(int64_t index) {
  if (!valid(index)) return;
  const int pixels = FileThumbnail::pixelSize(FileThumbnail::kLibraryEdge);
  dispatch::global([owner = owner(), album = groups_[size_t(index)], index, pixels] {
    auto assets = gfx::PhotoLibrary(album).fetchAssets();
    if (assets.empty()) return;
    gfx::Image image = FileThumbnail::create(assets.back(), pixels);
    if (!image) return;
    dispatch::main([owner, image, index] {
      if (auto delegate = owner.lock()) delegate->albumCache_ResolvedThumbnail(image, index);
    });
  });
}

std::shared_ptr<ThumbnailCache> PhoneAlbumCache::thumbnailCache(int64_t index) {
  if (!valid(index)) return nullptr;
  return std::make_shared<PhoneThumbnailCache>(groups_[size_t(index)]);
}

}  // namespace quorlane

#include "sources/photos/PhoneThumbnailCache.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/PhotoLibrary.h"
#include "printing/providers/PhonePhotoCache.h"
#include "sources/photos/FileThumbnail.h"

namespace quorlane {

PhoneThumbnailCache::PhoneThumbnailCache(const std::filesystem::path& collection)
    : assets_(gfx::PhotoLibrary(collection).fetchAssets()) {}

void PhoneThumbnailCache::resolveImage(int32_t index) {
  if (index < 0 || uint64_t(index) >= count()) {
    QLOG_INFO("Index outside group, maybe group has changed during processing");
    answerOwner(gfx::Image(), index);
    return;
  }
  const int pixels = FileThumbnail::pixelSize(FileThumbnail::kLibraryEdge);
  resolveInBackground(index, [path = assets_[size_t(index)], pixels] { return FileThumbnail::create(path, pixels); },
                      true);
}

std::shared_ptr<PhotoCache> PhoneThumbnailCache::fullSizePhotoCache(const std::vector<int64_t>& indexes) {
  std::vector<int64_t> chosen;
  for (int64_t index : indexes) {
    if (index >= 0 && uint64_t(index) < count()) chosen.push_back(index);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return std::make_shared<PhonePhotoCache>(assets_, std::move(chosen));
}

}  // namespace quorlane

#include "sources/photos/ItemProviderPhotoCache.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"

namespace quorlane {

void ItemProviderPhotoCache::resolveImage(int32_t index, Completion completion) {
  if (index < 0 || uint64_t(index) >= count()) {
    dispatch::main([completion = std::move(completion)] { completion(gfx::Image()); });
    return;
  }
  dispatch::global([path = itemProviders_[size_t(index)], index, completion = std::move(completion)]() mutable {
    std::string error;
    gfx::Image image = gfx::ImageDecoder::load(path, &error);
    if (!image) QLOG_ERROR("Couldn't load image at index {}. Error: {}", index, error);
    dispatch::main([image = std::move(image), completion = std::move(completion)] { completion(image); });
  });
}

std::optional<std::string> ItemProviderPhotoCache::nameOf(int32_t index) const {
  if (index < 0 || size_t(index) >= itemProviders_.size()) return std::nullopt;
  return itemProviders_[size_t(index)].filename().string();
}

}  // namespace quorlane

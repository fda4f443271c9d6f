#include "printing/providers/PhonePhotoCache.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"

namespace quorlane {

PhonePhotoCache::PhonePhotoCache(std::vector<std::filesystem::path> assets, std::vector<int64_t> indexes)
    : assets_(std::move(assets)), indexes_(std::move(indexes)) {}

uint64_t PhonePhotoCache::count() { return uint32_t(std::min(indexes_.size(), assets_.size())); }

void PhonePhotoCache::resolveImage(int32_t index, Completion completion) {
  const bool chosen = index >= 0 && size_t(index) < indexes_.size();
  const int64_t asset = chosen ? indexes_[size_t(index)] : -1;
  if (asset < 0 || size_t(asset) >= assets_.size()) {
    QLOG_INFO("Index outside group, maybe group has changed during processing");
    dispatch::main([completion = std::move(completion)] { completion(gfx::Image()); });
    return;
  }
  // Decoding a large photo takes a while; it runs off the main thread and the
  // answer comes back to it.
  dispatch::global([path = assets_[size_t(asset)], completion = std::move(completion)]() mutable {
    std::string error;
    gfx::Image image = gfx::ImageDecoder::load(path, &error);
    if (!image) QLOG_WARN("Cannot load photo {}: {}", path.string(), error);
    dispatch::main([image = std::move(image), completion = std::move(completion)] { completion(image); });
  });
}

}  // namespace quorlane

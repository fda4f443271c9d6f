#include "sources/photos/SharedImageCache.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"

namespace quorlane {

void SharedImageCache::resolveImage(int32_t index, Completion completion) {
  gfx::Image image;
  if (index < 0 || uint64_t(index) >= count()) {
    QLOG_INFO("SharedImagesCache: Unexpected arguments");
  } else {
    image = gfx::ImageDecoder::load(selectedImages_[size_t(index)]);
  }
  dispatch::main([image = std::move(image), completion = std::move(completion)] { completion(image); });
}

std::optional<std::string> SharedImageCache::nameOf(int32_t index) const {
  if (index < 0 || size_t(index) >= selectedImages_.size()) return std::nullopt;
  return selectedImages_[size_t(index)].filename().string();
}

}  // namespace quorlane

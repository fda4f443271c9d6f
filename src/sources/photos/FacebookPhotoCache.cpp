#include "sources/photos/FacebookPhotoCache.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/kits/facebook/FacebookClient.h"

namespace quorlane {

void FacebookPhotoCache::resolveImage(int32_t index, Completion completion) {
  if (index < 0 || uint64_t(index) >= count()) {
    QLOG_INFO("FacebookPhotoCache: Unexpected arguments");
    dispatch::main([completion = std::move(completion)] { completion(gfx::Image()); });
    return;
  }
  kits::FacebookClient::shared().download(
      urls_[size_t(index)],
      [completion](const std::optional<std::vector<uint8_t>>& bytes, const std::optional<std::string>& error) {
        if (!bytes) {
          QLOG_WARN("Photo not downloaded: {}", error.value_or(""));
          return completion(gfx::Image());
        }
        dispatch::global([bytes = *bytes, completion] {
          gfx::Image image = gfx::ImageDecoder::decode(bytes);
          dispatch::main([image = std::move(image), completion] { completion(image); });
        });
      });
}

}  // namespace quorlane

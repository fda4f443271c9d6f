#include "sources/photos/FacebookThumbnailCache.h"

#include "core/util/Utils.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/kits/facebook/FacebookClient.h"
#include "sources/photos/FacebookPhotoCache.h"

namespace quorlane {

std::shared_ptr<FacebookThumbnailCache> FacebookThumbnailCache::initWithAlbumId(const std::string& albumId) {
  auto cache = std::make_shared<FacebookThumbnailCache>();
  cache->requestPhotos(albumId);
  return cache;
}

void FacebookThumbnailCache::requestPhotos(const std::string& albumId) {
  std::weak_ptr<FacebookThumbnailCache> weakSelf = weak_from_this();
  kits::FacebookClient::shared().graphRequest(
      albumId + "/photos", {{"fields", "picture,images"}, {"limit", std::to_string(kPageLimit)}}, "GET",
      [weakSelf](const nlohmann::json& result, const std::optional<std::string>& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (error) return Utils::alertError(*error);
        for (const auto& photo : result.value("data", nlohmann::json::array())) {
          if (!photo.is_object() || !photo.contains("picture") || !photo["picture"].is_string()) continue;
          std::string source;
          const auto images = photo.value("images", nlohmann::json::array());
          if (images.is_array() && !images.empty() && images[0].is_object()) source = images[0].value("source", "");
          self->thumbnailUrls_.push_back(photo["picture"].get<std::string>());
          self->photoUrls_.push_back(source);
        }
        if (auto owner = self->owner().lock()) owner->thumbnailCache_Initialized();
      });
}

void FacebookThumbnailCache::resolveImage(int32_t index) {
  if (index < 0 || uint64_t(index) >= count()) {
    QLOG_INFO("FacebookPhotoCache: Unexpected arguments");
    return;
  }
  std::weak_ptr<FacebookThumbnailCache> weakSelf = weak_from_this();
  kits::FacebookClient::shared().download(
      thumbnailUrls_[size_t(index)],
      [weakSelf, index](const std::optional<std::vector<uint8_t>>& bytes, const std::optional<std::string>&) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->resolveInBackground(index, [bytes] { return bytes ? gfx::ImageDecoder::decode(*bytes) : gfx::Image(); });
      });
}

std::shared_ptr<PhotoCache> FacebookThumbnailCache::fullSizePhotoCache(const std::vector<int64_t>& indexes) {
  return std::make_shared<FacebookPhotoCache>(pickAscending(photoUrls_, indexes));
}

}  // namespace quorlane

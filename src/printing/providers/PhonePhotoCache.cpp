/*
 * Serves chosen album photos by decoding their files. threadLoader() snapshots the chosen paths
 * into a loader any thread can run. resolveImage() runs such a loader on a worker and hands the
 * image back on the main thread.
 */
#include "printing/providers/PhonePhotoCache.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageDecoder.h"

namespace quorlane {

PhonePhotoCache::PhonePhotoCache(std::vector<std::filesystem::path> assets, std::vector<int64_t> indexes)
    : assets_(std::move(assets)), indexes_(std::move(indexes)) {}

// Takes the shorter of the two lists.
uint64_t PhonePhotoCache::count() { return uint32_t(std::min(indexes_.size(), assets_.size())); }

PhotoCache::Loader PhonePhotoCache::threadLoader() const {
  // The chosen photos' files as they are now: the loader outlives changes to
  // the cache.
  std::vector<std::filesystem::path> chosen;
  for (int64_t asset : indexes_) {
    // An out-of-range position stays as an empty path so later indexes keep their slots; loading
    // it gives a null image.
    chosen.push_back(asset >= 0 && size_t(asset) < assets_.size() ? assets_[size_t(asset)] : "");
  }
  return [chosen = std::move(chosen)](int32_t index) {
    if (index < 0 || size_t(index) >= chosen.size() || chosen[size_t(index)].empty()) {
      QLOG_INFO("Index outside group, maybe group has changed during processing");
      return gfx::Image();
    }
    const std::filesystem::path& path = chosen[size_t(index)];
    std::string error;
    gfx::Image image = gfx::ImageDecoder::load(path, &error);
    if (!image) QLOG_WARN("Cannot load photo {}: {}", path.string(), error);
    return image;
  };
}

std::optional<std::string> PhonePhotoCache::nameOf(int32_t index) const {
  // Both the chosen slot and the asset position it holds must be in range, otherwise there is no
  // name.
  if (index < 0 || size_t(index) >= indexes_.size()) return std::nullopt;
  const int64_t asset = indexes_[size_t(index)];
  if (asset < 0 || size_t(asset) >= assets_.size()) return std::nullopt;
  return assets_[size_t(asset)].filename().string();
}

void PhonePhotoCache::resolveImage(int32_t index, Completion completion) {
  // Decoding a large photo takes a while; it runs off the main thread and the
  // answer comes back to it.
  dispatch::global([load = threadLoader(), index, completion = std::move(completion)]() mutable {
    gfx::Image image = load(index);
    dispatch::main([image = std::move(image), completion = std::move(completion)] { completion(image); });
  });
}

}  // namespace quorlane

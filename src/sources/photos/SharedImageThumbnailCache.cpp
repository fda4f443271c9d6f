#include "sources/photos/SharedImageThumbnailCache.h"

#include <algorithm>
#include <string_view>

#include "core/util/DirectoryManager.h"
#include "platform/foundation/Log.h"
#include "sources/photos/FileThumbnail.h"
#include "sources/photos/SharedImageCache.h"

namespace quorlane {

SharedImageThumbnailCache::SharedImageThumbnailCache() : SharedImageThumbnailCache(DirectoryManager::shareImagesPath()) {}

SharedImageThumbnailCache::SharedImageThumbnailCache(std::filesystem::path album) : album_(std::move(album)) { setup(); }

namespace {

// Names as a person orders them: a run of digits counts as its number, so
// "image-2" comes before "image-10", and a name before its numbered twins
// ("image.jpg", then "image-1.jpg").
bool naturallyBefore(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::string x = a.stem().string() + '\0' + a.extension().string();
  const std::string y = b.stem().string() + '\0' + b.extension().string();
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (isDigit(x[i]) && isDigit(y[j])) {
      size_t endX = i, endY = j;
      while (endX < x.size() && isDigit(x[endX])) ++endX;
      while (endY < y.size() && isDigit(y[endY])) ++endY;
      const std::string_view numberX = std::string_view(x).substr(i, endX - i);
      const std::string_view numberY = std::string_view(y).substr(j, endY - j);
      const auto trimmedX = numberX.substr(std::min(numberX.find_first_not_of('0'), numberX.size()));
      const auto trimmedY = numberY.substr(std::min(numberY.find_first_not_of('0'), numberY.size()));
      if (trimmedX.size() != trimmedY.size()) return trimmedX.size() < trimmedY.size();
      if (trimmedX != trimmedY) return trimmedX < trimmedY;
      i = endX;
      j = endY;
      continue;
    }
    if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]);
    ++i;
    ++j;
  }
  return x.size() - i < y.size() - j;
}

}  // namespace

void SharedImageThumbnailCache::setup() {
  struct Picture {
    std::filesystem::path path;
    std::filesystem::file_time_type written;
  };
  std::vector<Picture> pictures;
  std::error_code error;
  for (std::filesystem::directory_iterator it(album_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) continue;
    std::error_code ignored;
    pictures.push_back({it->path(), it->last_write_time(ignored)});
  }
  // The order of sharing: the extension makes each picture it stores newer
  // than those before it; pictures of one moment go by name.
  std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) {
    if (a.written != b.written) return a.written < b.written;
    return naturallyBefore(a.path, b.path);
  });
  for (auto& picture : pictures) sharedImages_.push_back(std::move(picture.path));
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

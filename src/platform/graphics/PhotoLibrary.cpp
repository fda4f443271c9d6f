#include "platform/graphics/PhotoLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include "platform/foundation/Paths.h"
#include "platform/foundation/TextCase.h"

namespace quorlane::gfx {

PhotoLibrary::PhotoLibrary() : folder_(Paths::pictures()) {}

bool PhotoLibrary::isImageFile(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 8> kExtensions = {".jpg", ".jpeg", ".png", ".tif",
                                                                  ".tiff", ".gif", ".bmp", ".jpe"};
  const std::string extension = lowercase(path.extension().string());
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::vector<std::filesystem::path> PhotoLibrary::fetchAssets() const {
  std::vector<std::filesystem::path> assets;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && isImageFile(it->path())) assets.push_back(it->path());
  }
  std::sort(assets.begin(), assets.end());
  return assets;
}

}  // namespace quorlane::gfx

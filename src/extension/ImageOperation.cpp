#include "extension/ImageOperation.h"

#include "core/util/DirectoryManager.h"
#include "extension/SharedFileWriter.h"
#include "platform/graphics/JpegCodec.h"

namespace quorlane {

namespace {
constexpr int kJpegQuality = 100;
}

void ImageOperation::main() {
  if (isCancelled()) return;
  SharedItem item = loadItem();
  if (auto* image = std::get_if<gfx::Image>(&item)) {
    createImage(*image);
  } else if (auto* url = std::get_if<ItemURL>(&item); url && url->file) {
    copyImage(*url);
  } else if (!std::holds_alternative<std::monostate>(item)) {
    // Anything else is no image we can store; never read it as an address.
    delegateError(ExtensionError::couldNotSaveFile());
  }
}

std::optional<std::filesystem::path> ImageOperation::albumPath() {
  auto share = DirectoryManager::shareDirectoryPath();
  auto album = share / "Album.imgprint";
  std::error_code code;
  if (!share.empty() && std::filesystem::is_directory(album, code)) return album;
  // The user may have deleted the album; it comes back with the next image.
  if (!share.empty() && !std::filesystem::exists(album, code) && std::filesystem::create_directory(album, code)) {
    std::filesystem::permissions(album, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, code);
    return album;
  }
  delegateError(ExtensionError::couldNotSaveFile());
  return std::nullopt;
}

void ImageOperation::createImage(const gfx::Image& image) {
  auto album = albumPath();
  if (!album) return;
  std::vector<uint8_t> jpeg = gfx::JpegCodec::encode(image, kJpegQuality);
  std::string error;
  if (jpeg.empty() || !SharedFileWriter::write(*album, "1.jpeg", jpeg, error)) {
    delegateError(ExtensionError::couldNotSaveFile());
  }
}

void ImageOperation::copyImage(const ItemURL& url) {
  auto album = albumPath();
  if (!album || !url.file) return;
  std::string extension = url.file->extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::string error;
  if (!SharedFileWriter::copy(*album, "image." + extension, *url.file, error, [this] { return isCancelled(); })) {
    if (!isCancelled()) delegateError(ExtensionError::couldNotSaveFile());
  }
}

}  // namespace quorlane

#include "extension/ImageOperation.h"

#include "core/util/DirectoryManager.h"
#include "core/util/NamedFileProblem.h"
#include "extension/SharedFileWriter.h"
#include "platform/graphics/ImageDecoder.h"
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

std::optional<std::filesystem::path> ImageOperation::albumPath(const std::string& item) {
  auto share = DirectoryManager::shareDirectoryPath();
  auto album = share / "Album.imgprint";
  std::error_code code;
  if (!share.empty() && std::filesystem::is_directory(album, code)) return album;
  // The user may have deleted the album; it comes back with the next image.
  if (!share.empty() && !std::filesystem::exists(album, code) && std::filesystem::create_directory(album, code)) {
    std::filesystem::permissions(album, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, code);
    return album;
  }
  if (share.empty()) {
    delegateError(ExtensionError::couldNotSaveFile(item, "no shared folder"));
  } else {
    delegateError(ExtensionError::couldNotSaveFile(
        item, code ? code.message() : album.filename().string() + " is no folder"));
  }
  return std::nullopt;
}

void ImageOperation::createImage(const gfx::Image& image) {
  auto album = albumPath(kImageObjectName);
  if (!album) return;
  std::vector<uint8_t> jpeg = gfx::JpegCodec::encode(image, kJpegQuality);
  std::string error;
  if (jpeg.empty()) error = "the picture could not be encoded";
  auto written = jpeg.empty() ? std::nullopt : SharedFileWriter::write(*album, kImageObjectName, jpeg, error);
  if (!written) {
    delegateError(ExtensionError::couldNotStore(kImageObjectName, error));
    return;
  }
  SharedFileWriter::markNewest(*written);
}

void ImageOperation::copyImage(const ItemURL& url) {
  if (!url.file) return;
  const std::string name = url.file->filename().string();
  // A picture that cannot be printed is refused now, by the user's name for
  // it, never filed as ready to print.
  std::string decodeError;
  if (gfx::ImageDecoder::load(*url.file, &decodeError).isNull()) {
    delegateError(ExtensionError::couldNotSaveFile(name, NamedFileProblem::pictureProblem(decodeError)));
    return;
  }
  if (isCancelled()) return;
  auto album = albumPath(name);
  if (!album) return;
  // Stored under its own name, so whatever names it later names it as the
  // user does.
  std::string error;
  auto written = SharedFileWriter::copy(*album, name, *url.file, error, [this] { return isCancelled(); });
  if (!written) {
    if (!isCancelled()) delegateError(ExtensionError::couldNotStore(name, error));
    return;
  }
  SharedFileWriter::markNewest(*written);
}

}  // namespace quorlane

#pragma once
// The photo library: a folder of pictures (the user's pictures folder unless
// another is given). Its assets are the image files directly inside it, in
// file-name order, so positions stay stable between listings.

#include <filesystem>
#include <vector>

namespace quorlane::gfx {

class PhotoLibrary {
 public:
  PhotoLibrary();
  explicit PhotoLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  // Empty when the folder is missing or unreadable.
  std::vector<std::filesystem::path> fetchAssets() const;
  // Whether the file name has the extension of an image the decoders read.
  static bool isImageFile(const std::filesystem::path& path);

 private:
  std::filesystem::path folder_;
};

}  // namespace quorlane::gfx

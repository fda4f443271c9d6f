#pragma once
// Stores a shared image in the album: an image object as JPEG, an image file
// as a byte copy.

#include <filesystem>
#include <optional>

#include "extension/ProviderOperation.h"

namespace quorlane {

class ImageOperation : public ProviderOperation {
 public:
  void main() override;
  void createImage(const gfx::Image& image);
  void copyImage(const ItemURL& url);

 private:
  // The album folder, made when missing; none after reporting the failure.
  std::optional<std::filesystem::path> albumPath();
};

}  // namespace quorlane

#pragma once
// Stores a shared image in the album: an image object as JPEG, an image file
// as a byte copy under its own name once it has been decoded (a picture that
// cannot be printed is refused, by name). Each picture is marked newer than
// those before it: the album is read in the order of sharing.

#include <filesystem>
#include <optional>
#include <string>

#include "extension/ProviderOperation.h"

namespace quorlane {

class ImageOperation : public ProviderOperation {
 public:
  // The name an image object, which comes without one, is stored under.
  static constexpr const char* kImageObjectName = "1.jpeg";

  void main() override;
  void createImage(const gfx::Image& image);
  void copyImage(const ItemURL& url);

 private:
  // The album folder, made when missing; none after reporting the failure
  // to store `item`.
  std::optional<std::filesystem::path> albumPath(const std::string& item);
};

}  // namespace quorlane

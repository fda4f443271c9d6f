#pragma once
// Chosen images of the shared album, read at full size when a page asks.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "printing/providers/PhotoCache.h"

namespace quorlane {

class SharedImageCache : public PhotoCache {
 public:
  SharedImageCache() = default;
  explicit SharedImageCache(std::vector<std::filesystem::path> paths) : selectedImages_(std::move(paths)) {}

  const std::vector<std::filesystem::path>& selectedImages() const { return selectedImages_; }
  uint64_t count() override { return selectedImages_.size(); }
  void resolveImage(int32_t index, Completion completion) override;
  std::optional<std::string> nameOf(int32_t index) const override;

 private:
  std::vector<std::filesystem::path> selectedImages_;
};

}  // namespace quorlane

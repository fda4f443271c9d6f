#pragma once
// The pictures chosen in the image picker, in the order they were picked;
// each is decoded on the worker pool when its page asks for it.

#include <filesystem>
#include <vector>

#include "printing/providers/PhotoCache.h"

namespace quorlane {

class ItemProviderPhotoCache : public PhotoCache {
 public:
  explicit ItemProviderPhotoCache(std::vector<std::filesystem::path> itemProviders)
      : itemProviders_(std::move(itemProviders)) {}

  const std::vector<std::filesystem::path>& itemProviders() const { return itemProviders_; }
  uint64_t count() override { return itemProviders_.size(); }
  // Any index outside the list (the photo provider asks -1 before its first
  // page) completes with a null image.
  void resolveImage(int32_t index, Completion completion) override;
  // The picked picture's file name.
  std::optional<std::string> nameOf(int32_t index) const override;

 private:
  std::vector<std::filesystem::path> itemProviders_;
};

}  // namespace quorlane

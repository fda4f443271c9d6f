#pragma once
// Chosen photos of the photo library, in print order. Photos are decoded at
// full size each time they are asked for and never kept.

#include <filesystem>
#include <vector>

#include "printing/providers/PhotoCache.h"

namespace quorlane {

class PhonePhotoCache : public PhotoCache {
 public:
  // `assets`: the photos of an album (PhotoLibrary::fetchAssets());
  // `indexes`: the chosen positions in `assets`.
  PhonePhotoCache(std::vector<std::filesystem::path> assets, std::vector<int64_t> indexes);

  const std::vector<std::filesystem::path>& assets() const { return assets_; }
  void setAssets(std::vector<std::filesystem::path> assets) { assets_ = std::move(assets); }

  uint64_t count() override;
  void resolveImage(int32_t index, Completion completion) override;
  Loader threadLoader() const override;
  // The chosen photo's file name.
  std::optional<std::string> nameOf(int32_t index) const override;

 private:
  std::vector<std::filesystem::path> assets_;
  std::vector<int64_t> indexes_;
};

}  // namespace quorlane

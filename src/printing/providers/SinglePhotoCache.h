#pragma once
// One photo already in memory; every index answers it.

#include "printing/providers/PhotoCache.h"

namespace quorlane {

class SinglePhotoCache : public PhotoCache {
 public:
  explicit SinglePhotoCache(gfx::Image image) : image_(std::move(image)) {}
  uint64_t count() override { return 1; }
  void resolveImage(int32_t index, Completion completion) override;
  // Every thread reads the same pixels; nobody writes them.
  Loader threadLoader() const override {
    return [image = image_](int32_t) { return image; };
  }
  const gfx::Image& image() const { return image_; }

 private:
  gfx::Image image_;
};

}  // namespace quorlane

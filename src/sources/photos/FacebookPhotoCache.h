#pragma once
// Chosen photos of a social-network album, downloaded at full size when a
// page asks for them.

#include <string>
#include <vector>

#include "printing/providers/PhotoCache.h"

namespace quorlane {

class FacebookPhotoCache : public PhotoCache {
 public:
  explicit FacebookPhotoCache(std::vector<std::string> urls) : urls_(std::move(urls)) {}

  const std::vector<std::string>& urls() const { return urls_; }
  uint64_t count() override { return urls_.size(); }
  void resolveImage(int32_t index, Completion completion) override;

 private:
  std::vector<std::string> urls_;
};

}  // namespace quorlane

#pragma once
// A source of photos for PhotoPageProvider.

#include <cstdint>
#include <functional>

#include "platform/graphics/Image.h"

namespace quorlane {

class PhotoCache {
 public:
  using Completion = std::function<void(gfx::Image)>;
  virtual ~PhotoCache() = default;
  virtual uint64_t count() = 0;
  // Loads photo `index` (0-based) and calls `completion` once on the main
  // queue, with a null image when it cannot be loaded.
  virtual void resolveImage(int32_t index, Completion completion) = 0;
};

}  // namespace quorlane

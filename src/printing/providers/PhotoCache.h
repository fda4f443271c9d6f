#pragma once
// A source of photos for PhotoPageProvider.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

  // Loads photo `index` on the calling thread, whichever it is; a null image
  // when it cannot be loaded.
  using Loader = std::function<gfx::Image(int32_t index)>;
  // A loader that works on any thread, for drawing pages of a job on worker
  // threads; empty when the photos can only be had on the main queue.
  virtual Loader threadLoader() const { return {}; }

  // The name by which a message calls photo `index` (its file's name); none
  // when the photo has no name of its own.
  virtual std::optional<std::string> nameOf(int32_t) const { return std::nullopt; }
};

}  // namespace quorlane

#pragma once
// Page-sized images kept for reuse. A 300 dpi page is tens of megabytes;
// mapping fresh memory for every page and faulting it in costs as much as a
// good part of drawing it. The pool hands out an image again once every other
// holder has let go of it. Thread-safe.

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::gfx {

class ImagePool {
 public:
  // Keeps at most `capacity` images.
  explicit ImagePool(size_t capacity) : capacity_(capacity) {}

  // Keeps at most `capacity` images from now on; images kept beyond it are let go of.
  void setCapacity(size_t capacity);

  // An image of the size that nobody else holds. A reused image keeps the
  // pixels of its last use, so the caller paints every pixel; a new one is
  // transparent. Null when the pixels cannot be allocated.
  Image take(int width, int height);
  // Lets go of every kept image (their memory returns once their other
  // holders let go too).
  void clear();
  size_t size() const;

 private:
  size_t capacity_;
  mutable std::mutex mutex_;
  std::vector<Image> images_;
};

}  // namespace quorlane::gfx

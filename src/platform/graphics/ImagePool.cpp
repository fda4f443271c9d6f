#include "platform/graphics/ImagePool.h"

#include <algorithm>
#include <atomic>

namespace quorlane::gfx {

namespace {

// The pool keeps one Cairo reference of each image and hands out images that
// hold a second one, however often those are copied: an image is free again
// when the pool's reference is the only one left (drawing contexts hold one
// too).
bool isFree(const Image& kept) { return cairo_surface_get_reference_count(kept.surface()) == 1; }

Image handOut(const Image& kept) { return Image::adopt(cairo_surface_reference(kept.surface())); }

}  // namespace

Image ImagePool::take(int width, int height) {
  std::lock_guard lock(mutex_);
  for (const Image& kept : images_) {
    if (kept.width() == width && kept.height() == height && isFree(kept)) {
      // Whoever let go last may have read the pixels on another thread.
      std::atomic_thread_fence(std::memory_order_acquire);
      return handOut(kept);
    }
  }
  Image fresh = Image::create(width, height);
  if (!fresh) return fresh;
  if (images_.size() < capacity_) {
    images_.push_back(fresh);
  } else {
    // A free image of another size makes room; with none free the new
    // image is used once and not kept.
    auto unused = std::find_if(images_.begin(), images_.end(), isFree);
    if (unused == images_.end()) return fresh;
    *unused = fresh;
  }
  return handOut(fresh);
}

void ImagePool::setCapacity(size_t capacity) {
  std::lock_guard lock(mutex_);
  capacity_ = capacity;
  if (images_.size() > capacity_) images_.erase(images_.begin() + std::ptrdiff_t(capacity_), images_.end());
}

void ImagePool::clear() {
  std::lock_guard lock(mutex_);
  images_.clear();
}

size_t ImagePool::size() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

}  // namespace quorlane::gfx

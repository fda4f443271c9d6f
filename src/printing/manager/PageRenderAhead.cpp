#include "printing/manager/PageRenderAhead.h"

#include <algorithm>
#include <utility>

namespace quorlane {

void PageRenderAhead::setLimits(size_t pagesAhead, bool overlapping) {
  pagesAhead_ = std::max<size_t>(pagesAhead, 1);
  overlapping_ = overlapping;
}

size_t PageRenderAhead::firstUnclaimed() const {
  size_t index = 0;
  while (index < slots_.size() && slots_[index].waiting) ++index;
  return index;
}

size_t PageRenderAhead::pagesHeld() const { return slots_.size() - firstUnclaimed(); }

void PageRenderAhead::dropFrom(size_t index) {
  slots_.erase(slots_.begin() + std::ptrdiff_t(index), slots_.end());
}

void PageRenderAhead::enqueue(int64_t page, gfx::Size size, ImageCompletion waiting) {
  Slot slot;
  slot.page = page;
  slot.size = size;
  slot.generation = ++generation_;
  slot.waiting = std::move(waiting);
  slots_.push_back(std::move(slot));
}

void PageRenderAhead::requestPage(int64_t page, gfx::Size size, ImageCompletion completion) {
  const size_t next = firstUnclaimed();
  if (next < slots_.size() && slots_[next].page == page && slots_[next].size == size) {
    slots_[next].waiting = std::move(completion);
    deliverReady();
    return;
  }
  // The job went another way than foreseen: what was rendered ahead is of no use.
  dropFrom(next);
  enqueue(page, size, std::move(completion));
  startRenders();
}

void PageRenderAhead::renderAhead(const std::vector<int64_t>& pages, gfx::Size size) {
  const size_t first = firstUnclaimed();
  const size_t wanted = std::min(pages.size(), pagesAhead_);
  size_t kept = 0;
  while (kept < wanted && first + kept < slots_.size() && slots_[first + kept].page == pages[kept] &&
         slots_[first + kept].size == size) {
    ++kept;
  }
  dropFrom(first + kept);
  for (size_t i = kept; i < wanted; ++i) enqueue(pages[i], size, {});
  startRenders();
}

void PageRenderAhead::drop() { slots_.clear(); }

void PageRenderAhead::startRenders() {
  // Looked up afresh each time: a render may finish at once, and the
  // request it answers may ask for more or drop everything.
  for (;;) {
    if (!overlapping_ && inFlight_ > 0) return;
    auto next = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.started; });
    if (next == slots_.end()) return;
    next->started = true;
    ++inFlight_;
    const uint64_t generation = next->generation;
    // The owner's renderer never calls back once the owner is gone, so
    // `this` is alive whenever the page arrives.
    render_(next->page, next->size,
            [this, generation](gfx::Image image) { rendered(generation, std::move(image)); });
  }
}

void PageRenderAhead::rendered(uint64_t generation, gfx::Image image) {
  --inFlight_;
  auto slot = std::find_if(slots_.begin(), slots_.end(),
                           [generation](const Slot& candidate) { return candidate.generation == generation; });
  if (slot != slots_.end()) {  // else dropped meanwhile
    slot->done = true;
    slot->image = std::move(image);
    deliverReady();
  }
  startRenders();
}

void PageRenderAhead::deliverReady() {
  while (!slots_.empty() && slots_.front().done && slots_.front().waiting) {
    ImageCompletion waiting = std::move(slots_.front().waiting);
    gfx::Image image = std::move(slots_.front().image);
    slots_.pop_front();
    waiting(std::move(image));
  }
}

}  // namespace quorlane

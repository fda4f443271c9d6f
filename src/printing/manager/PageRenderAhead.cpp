#include "printing/manager/PageRenderAhead.h"

#include <utility>

namespace quorlane {

void PageRenderAhead::requestPage(int64_t page, gfx::Size size, ImageCompletion completion) {
  if (!slot_) {
    render_(page, size, std::move(completion));
    return;
  }
  const bool match = slot_->page == page && slot_->size == size;
  if (slot_->done) {
    gfx::Image image = std::move(slot_->image);
    slot_.reset();
    if (match) completion(std::move(image));
    else render_(page, size, std::move(completion));
    return;
  }
  // Still rendering: the content finishes that page before it starts another.
  if (match) {
    slot_->waiting = std::move(completion);
  } else {
    slot_->waiting = [this, page, size, completion = std::move(completion)](gfx::Image) mutable {
      render_(page, size, std::move(completion));
    };
  }
}

void PageRenderAhead::renderAhead(int64_t page, gfx::Size size) {
  if (slot_) return;
  const uint64_t generation = ++generation_;
  slot_ = Slot{page, size, generation, false, {}, {}};
  // The owner's renderer never calls back once the owner is gone, so `this`
  // is alive whenever the page arrives.
  render_(page, size, [this, generation](gfx::Image image) { rendered(generation, std::move(image)); });
}

void PageRenderAhead::drop() { slot_.reset(); }

void PageRenderAhead::rendered(uint64_t generation, gfx::Image image) {
  if (!slot_ || slot_->generation != generation) return;  // dropped meanwhile
  if (slot_->waiting) {
    auto waiting = std::move(slot_->waiting);
    slot_.reset();
    waiting(std::move(image));
    return;
  }
  slot_->done = true;
  slot_->image = std::move(image);
}

}  // namespace quorlane

#pragma once
// Renders the page a job will ask for next while the sender's page thread
// converts and sends the current one, so rendering and encoding overlap.
// One page is held ahead at most: memory stays bounded by the page being
// sent, the page rendered ahead and the page being rendered.
//
// The sender's requests, their order and the pages they receive do not
// change: a page rendered ahead is only handed over when the sender asks for
// exactly that page at exactly that size; any other request waits for the
// render in flight (content renders one page at a time), drops it and renders
// what was asked. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace quorlane {

class PageRenderAhead {
 public:
  using ImageCompletion = std::function<void(gfx::Image image)>;
  // Renders one page of the content at a size and calls back, maybe later.
  using Render = std::function<void(int64_t page, gfx::Size size, ImageCompletion completion)>;

  explicit PageRenderAhead(Render render) : render_(std::move(render)) {}

  // The page a sender asks for: from what was rendered ahead, or rendered now.
  void requestPage(int64_t page, gfx::Size size, ImageCompletion completion);
  // Starts rendering `page` for a later request; nothing when a render is
  // already in flight or held.
  void renderAhead(int64_t page, gfx::Size size);
  // Forgets what was rendered ahead (a cancel or the end of a job); a render
  // in flight delivers to nobody.
  void drop();

  // Whether a page is rendered ahead or rendering: for tests.
  bool holdsPage() const { return slot_.has_value(); }

 private:
  struct Slot {
    int64_t page = 0;
    gfx::Size size;
    uint64_t generation = 0;
    bool done = false;
    gfx::Image image;
    // A request that arrived while the page was still rendering.
    ImageCompletion waiting;
  };

  void rendered(uint64_t generation, gfx::Image image);

  Render render_;
  std::optional<Slot> slot_;
  uint64_t generation_ = 0;
};

}  // namespace quorlane

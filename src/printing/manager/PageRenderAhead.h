#pragma once
// Renders the pages a job will ask for next while the sender's page thread
// converts and sends the current one, so rendering and encoding overlap.
// Content that draws on the main thread renders one page at a time and one
// page ahead; content drawn on worker threads renders several pages ahead at
// once. Memory stays bounded by the page being sent, the pages ahead and the
// page being rendered for a request.
//
// The sender's requests, their order and the pages they receive do not
// change: requests are answered in the order they were made, and a page
// rendered ahead is only handed over when the sender asks for exactly that
// page at exactly that size next; any other request drops what was rendered
// ahead and renders what was asked. Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace quorlane {

class PageRenderAhead {
 public:
  using ImageCompletion = std::function<void(gfx::Image image)>;
  // Renders one page of the content at a size and calls back, maybe later.
  using Render = std::function<void(int64_t page, gfx::Size size, ImageCompletion completion)>;

  explicit PageRenderAhead(Render render) : render_(std::move(render)) {}

  // How many pages may be rendered ahead, and whether renders may run at the
  // same time; one page, one render at a time until set. Main-thread content
  // must not overlap: it prepares one page at a time.
  void setLimits(size_t pagesAhead, bool overlapping);
  size_t pagesAhead() const { return pagesAhead_; }
  bool overlapping() const { return overlapping_; }

  // The page a sender asks for: from what was rendered ahead, or rendered now.
  void requestPage(int64_t page, gfx::Size size, ImageCompletion completion);
  // The pages the next requests will ask for, in order: the first of them,
  // up to the limit, are rendered unless they already are. Pages held ahead
  // that no longer come next are dropped.
  void renderAhead(const std::vector<int64_t>& pages, gfx::Size size);
  // Forgets what was rendered ahead and every waiting request (a cancel or
  // the end of a job); renders in flight deliver to nobody.
  void drop();

  // Pages rendered or rendering for requests still to come: for tests.
  size_t pagesHeld() const;
  bool holdsPage() const { return pagesHeld() > 0; }
  // Renders started and not yet back, dropped ones included.
  size_t rendersInFlight() const { return inFlight_; }

 private:
  struct Slot {
    int64_t page = 0;
    gfx::Size size;
    uint64_t generation = 0;
    bool started = false;
    bool done = false;
    gfx::Image image;
    // The request this page answers, once it was made.
    ImageCompletion waiting;
  };

  // The first slot no request has claimed yet.
  size_t firstUnclaimed() const;
  void dropFrom(size_t index);
  void enqueue(int64_t page, gfx::Size size, ImageCompletion waiting);
  // Starts the renders the limits allow, in order.
  void startRenders();
  void rendered(uint64_t generation, gfx::Image image);
  // Answers the requests whose pages are ready, oldest first.
  void deliverReady();

  Render render_;
  size_t pagesAhead_ = 1;
  bool overlapping_ = false;
  std::deque<Slot> slots_;
  size_t inFlight_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace quorlane

#include "platform/foundation/IdleWatch.h"

#include <algorithm>
#include <utility>

namespace quorlane {

void IdleWatch::start(Clock::Duration limit, LastMoved lastMoved, std::function<void()> expired) {
  limit_ = limit;
  started_ = Clock::current().now();
  lastMoved_ = std::move(lastMoved);
  expired_ = std::move(expired);
  lookAfter(limit_);
}

void IdleWatch::lookAfter(Clock::Duration delay) {
  timer_ = Timer(delay, [this] {
    const Clock::TimePoint moved = std::max(started_, lastMoved_());
    const Clock::Duration quiet = Clock::current().now() - moved;
    if (quiet < limit_) {
      // Something moved meanwhile: look again a whole limit after it.
      lookAfter(limit_ - quiet);
      return;
    }
    // The action may end the watch's owner, and the watch with it.
    auto expired = std::move(expired_);
    stop();
    expired();
  });
}

void IdleWatch::stop() {
  timer_ = Timer();
  lastMoved_ = nullptr;
  expired_ = nullptr;
}

}  // namespace quorlane

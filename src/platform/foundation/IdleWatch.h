#pragma once
// Ends a wait during which nothing moves for a limit, as the clients here end
// a peer that stops answering: told when something last moved, it runs its
// action once that lies a whole limit back. Reads the one Clock. Main thread;
// the action never runs after stop() or once the watch is gone.

#include <functional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

class IdleWatch {
 public:
  using LastMoved = std::function<Clock::TimePoint()>;

  // Watches from now: `expired` runs once, when nothing moved for `limit`
  // since the later of now and what `lastMoved` answers. Replaces a watch
  // under way.
  void start(Clock::Duration limit, LastMoved lastMoved, std::function<void()> expired);
  // Lets go of the action and what it holds.
  void stop();
  bool running() const { return timer_.scheduled(); }

 private:
  void lookAfter(Clock::Duration delay);

  Clock::Duration limit_{};
  Clock::TimePoint started_{};
  LastMoved lastMoved_;
  std::function<void()> expired_;
  Timer timer_;
};

}  // namespace quorlane

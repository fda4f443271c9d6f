#pragma once
// Runs a block after a delay in seconds of Clock time, on the main run loop.

#include "platform/foundation/RunLoop.h"

namespace quorlane {

inline TimerId performAfterDelay(double seconds, Task block) {
  return dispatch::after(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)),
                         std::move(block));
}

}  // namespace quorlane

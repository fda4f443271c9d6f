#pragma once
// Turns the main run loop on the wall clock while a virtual clock stands
// still: daemons answer in real time.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace quorlane::test {

inline bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (RunLoop::main().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quorlane::test

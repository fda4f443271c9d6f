#pragma once
// Turns the main run loop on the wall clock while a virtual clock stands
// still: daemons answer in real time.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/foundation/Clock.h"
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

// A wait on another thread that should end once a virtual clock has moved
// on far enough: moves the clock in `step`s, a moment of real time apart,
// until the wait has ended or the clock stands `limit` past `start`. A
// thread that began its wait late, on a busy machine, counts its time from
// there, so a test that moves the clock just once would wait for it for ever.
template <class T>
bool stepClockUntilReady(VirtualClock& clock, std::future<T>& wait, Clock::TimePoint start,
                         Clock::Duration limit = std::chrono::seconds(15),
                         Clock::Duration step = std::chrono::milliseconds(250)) {
  while (wait.wait_for(std::chrono::milliseconds(5)) == std::future_status::timeout && clock.now() - start < limit) {
    clock.setNow(clock.now() + step);
  }
  return wait.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
}

}  // namespace quorlane::test

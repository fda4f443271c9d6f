#include "platform/foundation/Clock.h"

#include <mutex>

namespace quorlane {

namespace {
std::mutex gClockMutex;
std::shared_ptr<Clock> gClock;

std::shared_ptr<Clock> realClock() {
  static auto real = std::make_shared<RealClock>();
  return real;
}
}  // namespace

Clock& Clock::current() {
  std::lock_guard lock(gClockMutex);
  if (!gClock) gClock = realClock();
  return *gClock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(gClockMutex);
  gClock = clock ? std::move(clock) : realClock();
}

VirtualClock::VirtualClock()
    : nanos_(std::chrono::steady_clock::now().time_since_epoch().count()),
      wallStart_(std::chrono::system_clock::now()),
      start_(nanos_.load()) {}

std::chrono::system_clock::time_point VirtualClock::wallNow() const {
  return wallStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(Duration(nanos_.load() - start_));
}

void VirtualClock::setNow(TimePoint t) {
  int64_t target = t.time_since_epoch().count();
  int64_t current = nanos_.load();
  while (target > current && !nanos_.compare_exchange_weak(current, target)) {
  }
}

}  // namespace quorlane

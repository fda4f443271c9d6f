#pragma once
// The one source of time for every timer, delay, time-out and animation.
// The program runs on the real clock; tests install a VirtualClock and move it
// forward, so long waits cost no wall time.

#include <atomic>
#include <chrono>
#include <memory>

namespace quorlane {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Wall-clock time, moved forward together with now() on a virtual clock.
  virtual std::chrono::system_clock::time_point wallNow() const = 0;
  virtual bool isVirtual() const { return false; }

  static Clock& current();
  // Replaces the process clock; pass null to return to the real clock.
  static void install(std::shared_ptr<Clock> clock);
};

class RealClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
};

// Stands still until advanced. RunLoop::advanceClock moves it and fires the
// timers that fall due on the way, in deadline order.
class VirtualClock final : public Clock {
 public:
  VirtualClock();
  TimePoint now() const override { return TimePoint(Duration(nanos_.load())); }
  std::chrono::system_clock::time_point wallNow() const override;
  bool isVirtual() const override { return true; }
  // Moves time to `t`; never backwards.
  void setNow(TimePoint t);

 private:
  std::atomic<int64_t> nanos_;
  std::chrono::system_clock::time_point wallStart_;
  int64_t start_;
};

// Installs a virtual clock for the lifetime of the object (tests).
class ScopedVirtualClock {
 public:
  ScopedVirtualClock() : clock_(std::make_shared<VirtualClock>()) { Clock::install(clock_); }
  ~ScopedVirtualClock() { Clock::install(nullptr); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  VirtualClock& clock() { return *clock_; }

 private:
  std::shared_ptr<VirtualClock> clock_;
};

}  // namespace quorlane

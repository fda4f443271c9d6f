#pragma once
// Catches a worker thread in the middle of delivering a notification, at the
// moment it hands work to the main thread, so that a test can act on the main
// thread meanwhile (drop a screen, say) and see which thread a screen ends on.
//
// A thread of its own takes the main run loop's lock and keeps it until
// released: it schedules a timer, and the Clock call the loop makes while
// holding its lock does not return. A worker's dispatch::main then sleeps on
// that lock, which the kernel's record of the worker's system call shows.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

// A screen that runs `onEnd` first thing when it is destroyed.
template <class Screen>
class Ending : public Screen {
 public:
  using Screen::Screen;
  ~Ending() override {
    if (onEnd) onEnd();
  }
  std::function<void()> onEnd;
};

class HeldDelivery {
 public:
  HeldDelivery() : previous_(Clock::current()), clock_(std::make_shared<HoldingClock>(*this)) {
    Clock::install(clock_);
    holder_ = std::thread([] {
      holdingThread() = true;
      RunLoop::main().schedule(Clock::Duration::zero(), [] {});
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  ~HeldDelivery() {
    release();
    holder_.join();
    if (worker_.joinable()) worker_.join();
    // Back to the clock that was installed before, which its owner still holds.
    Clock::install(std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &previous_));
  }
  HeldDelivery(const HeldDelivery&) = delete;
  HeldDelivery& operator=(const HeldDelivery&) = delete;

  // Posts `name` from a worker and returns once the worker sleeps on the
  // loop's lock; false when it did not within ten seconds.
  bool post(const std::string& name) {
    worker_ = std::thread([this, name] {
      workerId_ = ::gettid();
      NotificationCenter::defaultCenter().post(name, nullptr, {});
    });
    for (auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < giveUp; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      if (pid_t id = workerId_; id && sleepsOnTheLoopLock(id)) return true;
    }
    return false;
  }

  // Lets the loop's lock go; any thread, any number of times.
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  class HoldingClock : public Clock {
   public:
    explicit HoldingClock(HeldDelivery& owner) : owner_(owner) {}
    TimePoint now() const override {
      if (holdingThread()) {
        holdingThread() = false;
        owner_.holdUntilReleased();
      }
      return owner_.previous_.now();
    }
    std::chrono::system_clock::time_point wallNow() const override { return owner_.previous_.wallNow(); }
    bool isVirtual() const override { return owner_.previous_.isVirtual(); }

   private:
    HeldDelivery& owner_;
  };

  static bool& holdingThread() {
    thread_local bool holding = false;
    return holding;
  }

  void holdUntilReleased() {
    std::unique_lock lock(mutex_);
    holding_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  // The thread is inside a futex wait on a word of the main run loop, whose
  // only lock is the one held here.
  static bool sleepsOnTheLoopLock(pid_t thread) {
    std::ifstream record("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = 0;
    std::string word;
    if (!(record >> number >> word) || number != SYS_futex) return false;
    auto address = std::stoull(word, nullptr, 16);
    auto loop = reinterpret_cast<uintptr_t>(&RunLoop::main());
    return address >= loop && address < loop + sizeof(RunLoop);
  }

  Clock& previous_;
  std::shared_ptr<HoldingClock> clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
  std::thread holder_;
  std::thread worker_;
  std::atomic<pid_t> workerId_{0};
};

}  // namespace quorlane

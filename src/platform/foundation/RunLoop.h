#pragma once
// The main thread's run loop: one GLib main context with posted tasks, timers
// on the process Clock and file-descriptor sources. Other libraries that want a
// GLib context (Avahi, libcurl glue) attach to context().

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/foundation/Clock.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace quorlane {

using Task = std::function<void()>;
using TimerId = uint64_t;

class RunLoop {
 public:
  // The main thread's loop; the first caller's thread becomes the main thread,
  // so program and test entry points call it before starting other threads.
  static RunLoop& main();
  static bool isMainThread();

  GMainContext* context() const { return context_; }

  // Runs `task` on this loop's thread on a later iteration, in posting order.
  // Safe from any thread.
  void post(Task task);

  // Runs `task` once after `delay` of Clock time (repeatedly with `repeat`).
  // Safe from any thread; the returned id cancels it.
  TimerId schedule(Clock::Duration delay, Task task, bool repeat = false);
  void cancel(TimerId id);

  // Calls `handler(revents)` on the loop thread while `fd` has any of the
  // GLib IO `events` (G_IO_IN, G_IO_OUT, ...). The watch lives as long as the
  // returned handle.
  class FdWatch;
  [[nodiscard]] std::unique_ptr<FdWatch> watchFd(int fd, unsigned events, std::function<void(unsigned revents)> handler);

  // Runs until quit(), or returns at once when a quit came since the last
  // run ended.
  void run();
  void quit();
  // Spins the loop until `done` answers true or `timeout` of Clock time has
  // passed; answers whether `done` became true. Used where a caller must block
  // the main thread on purpose. What it waits for answers in real time, so a
  // virtual clock keeps pace meanwhile (see Pace).
  bool runUntil(const std::function<bool()>& done, std::optional<Clock::Duration> timeout = std::nullopt);
  // Runs whatever is ready now without blocking; answers how many dispatches ran.
  int runPending();

  // Tests only, with a VirtualClock installed: moves the clock forward by
  // `by`, firing every timer that falls due on the way at its own deadline.
  void advanceClock(Clock::Duration by);

  // Clock time of the earliest pending timer.
  std::optional<Clock::TimePoint> nextTimerDeadline() const;

  // A wait for work that answers in real time (a peer on the network, a
  // worker thread) under a VirtualClock. While one lives, keep() moves the
  // clock by the wall-clock time since the last keep(), firing the timers
  // that fall due on the way at their own deadlines, and the loop sleeps no
  // longer than its next timer. Waits nest and share one mark, so time spent
  // in an inner wait counts once; when none lives, the clock stands still.
  // Under the real clock it does nothing. Main thread only.
  class Pace;

 private:
  RunLoop();
  ~RunLoop() = delete;  // the main loop lives for the whole process
  struct Timer {
    Clock::TimePoint deadline;
    Clock::Duration interval;
    bool repeat;
    std::shared_ptr<Task> task;
  };
  static int prepareSource(GSource* source, int* timeout);
  static int checkSource(GSource* source);
  static int dispatchSource(GSource* source, int (*)(void*), void*);
  bool hasWork(int* timeoutMs) const;
  void dispatchWork();
  void wakeFromOtherThread();

  GMainContext* context_;
  GSource* source_;
  std::thread::id thread_;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  std::multimap<Clock::TimePoint, TimerId> deadlines_;
  std::map<TimerId, Timer> timers_;
  TimerId nextTimerId_ = 1;
  bool quit_ = false;
  int paces_ = 0;
  std::chrono::steady_clock::time_point paceMark_;
};

class RunLoop::Pace {
 public:
  explicit Pace(RunLoop& loop = RunLoop::main());
  ~Pace();
  Pace(const Pace&) = delete;
  Pace& operator=(const Pace&) = delete;
  void keep();

 private:
  RunLoop& loop_;
};

class RunLoop::FdWatch {
 public:
  ~FdWatch();
  FdWatch(const FdWatch&) = delete;
  FdWatch& operator=(const FdWatch&) = delete;

 private:
  friend class RunLoop;
  FdWatch() = default;
  GSource* source_ = nullptr;
  std::unique_ptr<std::function<void(unsigned)>> handler_;
};

// A one-shot or repeating timer on the main loop, cancelled when destroyed.
class Timer {
 public:
  Timer() = default;
  Timer(Clock::Duration delay, Task task, bool repeat = false);
  ~Timer() { cancel(); }
  Timer(Timer&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Timer& operator=(Timer&& other) noexcept;
  void cancel();
  bool scheduled() const { return id_ != 0; }

 private:
  TimerId id_ = 0;
};

namespace dispatch {
// Posts to the main thread from any thread.
void main(Task task);
// Runs on the worker pool.
void global(Task task);
// Runs on the main thread after `delay` of Clock time.
TimerId after(Clock::Duration delay, Task task);
}  // namespace dispatch

inline bool isMainThread() { return RunLoop::isMainThread(); }

}  // namespace quorlane

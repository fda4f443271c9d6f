/*
 * These tests cover the main run loop. Posted tasks run in order on the main thread, timers fire
 * in deadline order, file descriptors are watched with GLib IO conditions, and runUntil spins the
 * loop until a predicate holds or a limit passes. With a ScopedVirtualClock, advanceClock fires
 * due timers without real waiting, and during a runUntil the virtual clock keeps pace with wall
 * time. quit ends run, and a quit issued before run is kept for it and then used up.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <glib.h>
#include <string>
#include <thread>
#include <vector>

namespace quorlane {
namespace {

using namespace std::chrono_literals;

TEST(RunLoopTest, PostedTasksRunInOrderOnTheMainThread) {
  std::vector<int> order;
  bool onMain = true;
  for (int i = 0; i < 5; ++i) {
    RunLoop::main().post([&, i] {
      order.push_back(i);
      onMain = onMain && isMainThread();
    });
  }
  // Posted tasks run only while the loop spins on the main thread, so runUntil is what drains
  // them.
  RunLoop::main().runUntil([&] { return order.size() == 5; }, 5s);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(onMain);
}

TEST(RunLoopTest, DispatchMainFromAWorkerReachesTheMainThread) {
  std::atomic<bool> workerWasMain{true};
  bool ranOnMain = false;
  dispatch::global([&] {
    workerWasMain = isMainThread();
    dispatch::main([&] { ranOnMain = isMainThread(); });
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return ranOnMain; }, 5s));
  EXPECT_FALSE(workerWasMain);
}

TEST(RunLoopTest, VirtualClockFiresA32SecondTimerWithoutWaiting) {
  ScopedVirtualClock clock;
  auto wallStart = std::chrono::steady_clock::now();
  bool fired = false;
  Timer timer(32s, [&] { fired = true; });
  // advanceClock moves virtual time and fires whatever falls due: 31 seconds leaves the 32-second
  // timer pending, and one more second fires it.
  RunLoop::main().advanceClock(31s);
  EXPECT_FALSE(fired);
  RunLoop::main().advanceClock(1s);
  EXPECT_TRUE(fired);
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, 1s);
}

TEST(RunLoopTest, TimersFireInDeadlineOrderAtTheirOwnTime) {
  ScopedVirtualClock clock;
  auto start = clock.clock().now();
  std::vector<std::pair<int, Clock::Duration>> fired;
  auto record = [&](int id) { fired.emplace_back(id, clock.clock().now() - start); };
  Timer late(3s, [&] { record(3); });
  Timer early(1s, [&] { record(1); });
  // The last argument makes the timer repeat. Over 5 seconds it fires at 2 and at 4, and it
  // interleaves with the one-shot timers strictly by deadline, giving 1, 2, 3, 2.
  Timer repeating(2s, [&] { record(2); }, true);
  RunLoop::main().advanceClock(5s);
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_EQ(fired[0], std::make_pair(1, Clock::Duration(1s)));
  EXPECT_EQ(fired[1], std::make_pair(2, Clock::Duration(2s)));
  EXPECT_EQ(fired[2], std::make_pair(3, Clock::Duration(3s)));
  EXPECT_EQ(fired[3], std::make_pair(2, Clock::Duration(4s)));
}

// A timer is stopped in three ways: its Timer object is destroyed, RunLoop::cancel is given the id
// from dispatch::after, or cancel is called on the Timer it was moved into.
TEST(RunLoopTest, CancelledAndDestroyedTimersNeverFire) {
  ScopedVirtualClock clock;
  int fired = 0;
  {
    Timer scoped(1s, [&] { ++fired; });
  }
  TimerId id = dispatch::after(1s, [&] { ++fired; });
  RunLoop::main().cancel(id);
  Timer moved;
  moved = Timer(1s, [&] { ++fired; });
  moved.cancel();
  RunLoop::main().advanceClock(2s);
  EXPECT_EQ(fired, 0);
}

// Ends a wait that would otherwise hang: after `limit` of wall time it sets
// the flag on the main thread, which wakes the loop.
class HangGuard {
 public:
  // The thread waits up to limit for done_. If the destructor has not set it by then, the thread
  // posts a task that sets fired on the main thread, where the runUntil predicate sees it.
  explicit HangGuard(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!ended_.wait_for(lock, limit, [this] { return done_; })) dispatch::main([this] { fired = true; });
        }) {}
  // done_ is set under the mutex before the notify, so the waiting thread cannot miss it. Joining
  // before runPending means any task the thread posted is already queued and runs while the guard
  // still exists.
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
    RunLoop::main().runPending();  // a posted flag must not outlive the guard
  }
  bool fired = false;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

TEST(RunLoopTest, RunUntilUnderAVirtualClockKeepsPaceSoItsLimitAndTimersFallDue) {
  ScopedVirtualClock clock;
  auto start = clock.clock().now();
  auto wallStart = std::chrono::steady_clock::now();
  std::optional<Clock::Duration> firedAt;
  Timer timer(300ms, [&] { firedAt = clock.clock().now() - start; });
  {
    HangGuard guard(20s);
    // The guard does not fire within 1 second of virtual time, so runUntil answers false at its
    // limit. Meanwhile the clock advanced with the wall clock, which let the 300 ms timer fall
    // due.
    EXPECT_FALSE(RunLoop::main().runUntil([&] { return guard.fired; }, 1s));
  }
  // The timer fired at its own deadline; the clock moved no faster than the wall clock.
  EXPECT_EQ(firedAt, Clock::Duration(300ms));
  auto moved = clock.clock().now() - start;
  EXPECT_GE(moved, 1s);
  EXPECT_LE(moved, std::chrono::steady_clock::now() - wallStart);

  // Nobody waits: the clock stands.
  auto standing = clock.clock().now();
  std::this_thread::sleep_for(20ms);
  RunLoop::main().runPending();
  EXPECT_EQ(clock.clock().now(), standing);
}

TEST(RunLoopTest, AWaitInsideAWaitCountsItsTimeOnce) {
  ScopedVirtualClock clock;
  auto start = clock.clock().now();
  auto wallStart = std::chrono::steady_clock::now();
  bool innerEnded = false;
  {
    HangGuard guard(20s);
    RunLoop::Pace outer;
    // The inner 200 ms wait runs while the outer Pace is live. The checks below show the clock
    // moved at least 200 ms but no more than the wall time that passed, so the overlapping waits
    // were not counted twice.
    dispatch::main([&] { innerEnded = !RunLoop::main().runUntil([&] { return guard.fired; }, 200ms); });
    RunLoop::main().runPending();
    outer.keep();
  }
  EXPECT_TRUE(innerEnded);
  auto moved = clock.clock().now() - start;
  EXPECT_GE(moved, 200ms);
  EXPECT_LE(moved, std::chrono::steady_clock::now() - wallStart);
}

TEST(RunLoopTest, RealClockTimerAndRunUntilTimeout) {
  bool fired = false;
  Timer timer(20ms, [&] { fired = true; });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return fired; }, 5s));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(RunLoopTest, FdWatchReportsReadableData) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string received;
  // The handler is given the condition bits that were ready. The watch is reset before the pipe is
  // closed, so it ends before its descriptor does.
  auto watch = RunLoop::main().watchFd(fds[0], G_IO_IN, [&](unsigned) {
    char buf[16];
    auto n = read(fds[0], buf, sizeof buf);
    if (n > 0) received.append(buf, static_cast<size_t>(n));
  });
  ASSERT_EQ(write(fds[1], "ping", 4), 4);
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return received == "ping"; }, 5s));
  watch.reset();
  close(fds[0]);
  close(fds[1]);
}

TEST(RunLoopTest, NestedRunUntilInsideATaskRunsTasksAndTimers) {
  bool posted = false, timed = false, nestedDone = false;
  // A runUntil nested inside a task still runs other posted tasks and timers, so the inner wait
  // completes and sets nestedDone for the outer one.
  dispatch::main([&] {
    dispatch::main([&] { posted = true; });
    Timer timer(std::chrono::milliseconds(10), [&] { timed = true; });
    nestedDone = RunLoop::main().runUntil([&] { return posted && timed; }, 5s);
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return nestedDone; }, 10s));
  EXPECT_TRUE(posted);
  EXPECT_TRUE(timed);
}

TEST(RunLoopTest, QuitEndsRun) {
  bool quitPosted = false, timerFired = false;
  Timer later(std::chrono::seconds(2), [&] { timerFired = true; });
  dispatch::main([&] {
    quitPosted = true;
    RunLoop::main().quit();
  });
  auto started = std::chrono::steady_clock::now();
  RunLoop::main().run();
  // The run ended at the quit, long before the timer was due.
  EXPECT_TRUE(quitPosted);
  EXPECT_FALSE(timerFired);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

// A program whose work ended while it was still starting (its quit run by a
// loop spun before run()) ends, rather than waiting for ever.
TEST(RunLoopTest, AQuitBeforeTheRunEndsIt) {
  bool guardFired = false;
  // Ends a run that missed the quit, so that the fault fails the test
  // instead of hanging it.
  Timer guard(std::chrono::seconds(5), [&] {
    guardFired = true;
    RunLoop::main().quit();
  });
  // The quit is issued and the loop spun twice before run, so run must end on the stored quit
  // instead of waiting for the 5-second guard.
  RunLoop::main().quit();
  RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(1));
  RunLoop::main().runPending();
  RunLoop::main().run();
  EXPECT_FALSE(guardFired);
  // The quit is spent: the next run waits for its own.
  bool second = false;
  dispatch::main([&] {
    second = true;
    RunLoop::main().quit();
  });
  RunLoop::main().run();
  EXPECT_TRUE(second);
  EXPECT_FALSE(guardFired);
}

}  // namespace
}  // namespace quorlane

/*
 * These tests cover a worker pool whose stop waits up to a limit for the running work, whether
 * submitted or on a thread from startThread, to finish. stop drops tasks still queued and answers
 * false when work outlasts the limit. finishBeforeExit ends the process with the given status when
 * a task is still running after its wait.
 */
#include "platform/foundation/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// Spins with yield until the flag is set. The tests call stop only after their task has surely
// started, so a second submitted task is surely still queued.
void waitFor(const std::atomic<bool>& flag) {
  while (!flag) std::this_thread::yield();
}

TEST(WorkerPoolTest, StopLetsTheRunningTaskFinishAndDropsTheQueuedOnes) {
  std::atomic<bool> started{false}, finished{false}, queuedRan{false};
  WorkerPool pool(1);
  pool.submit([&] {
    started = true;
    std::this_thread::sleep_for(200ms);
    finished = true;
  });
  pool.submit([&] { queuedRan = true; });
  waitFor(started);
  EXPECT_TRUE(pool.stop(30s));
  EXPECT_TRUE(finished);
  EXPECT_FALSE(queuedRan);
}

TEST(WorkerPoolTest, StopWaitsForATaskOnAThreadOfItsOwn) {
  std::atomic<bool> started{false}, finished{false};
  WorkerPool pool(1);
  pool.startThread([&] {
    started = true;
    std::this_thread::sleep_for(200ms);
    finished = true;
  });
  waitFor(started);
  EXPECT_TRUE(pool.stop(30s));
  EXPECT_TRUE(finished);
}

TEST(WorkerPoolTest, StopReportsATaskThatOutlastsItsPatience) {
  std::atomic<bool> started{false}, release{false};
  WorkerPool pool(1);
  pool.submit([&] {
    started = true;
    waitFor(release);
  });
  waitFor(started);
  EXPECT_FALSE(pool.stop(50ms));
  // Releasing lets the stuck task return instead of spinning on.
  release = true;
}

// A task still running when main returns would meet the libraries' static
// objects as they are destroyed: the process ends at once, with its status.
TEST(WorkerPoolDeathTest, FinishBeforeExitEndsAtOnceWhenATaskStillRuns) {
  // The threadsafe style re-executes the test binary for the death test, which matters here
  // because the pool runs threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<bool> started{false};
        WorkerPool::shared().submit([&] {
          started = true;
          std::this_thread::sleep_for(1h);
        });
        waitFor(started);
        WorkerPool::finishBeforeExit(7, 50ms);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace quorlane

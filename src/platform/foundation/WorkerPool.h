#pragma once
// A small pool of worker threads behind dispatch::global.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorlane {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  static WorkerPool& shared();
  // How many tasks run at once (startThread's aside).
  size_t threadCount() const { return threads_.size(); }
  void submit(std::function<void()> task);
  // Runs `task` on a thread of its own, for work that would hold a pool
  // thread for long (a page going to a printer). It counts as the pool's
  // work all the same: waitIdle, stop and finishBeforeExit wait for it.
  void startThread(std::function<void()> task);
  // Blocks until every submitted task has finished (tests).
  void waitIdle();
  // At the end of main, before the libraries' static objects go away: a
  // task still drawing or reading at that moment would use them as they are
  // destroyed. Tasks not yet started are dropped (the main loop that would
  // take their results has ended); running ones get `patience` to finish.
  // When one outlasts it the process ends here, with `status`, without
  // destroying anything.
  static void finishBeforeExit(int status, std::chrono::milliseconds patience = std::chrono::seconds(5));
  // Drops the tasks not yet started and waits up to `patience` for the
  // running ones; false when one is still running. Takes no new work after.
  bool stop(std::chrono::milliseconds patience);

 private:
  void work();
  // One task is over; called with mutex_ held.
  void taskEnded();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  unsigned busy_ = 0;
  bool stopping_ = false;
};

}  // namespace quorlane

#include "platform/foundation/WorkerPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/foundation/Log.h"
#include "platform/foundation/Logger.h"

namespace quorlane {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

WorkerPool& WorkerPool::shared() {
  // Never destroyed: tasks may still run while static objects go away.
  static auto* pool = new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  return *pool;
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::startThread(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    ++busy_;
  }
  std::thread([this, task = std::move(task)]() mutable {
    task();
    // What the task holds goes before it counts as done.
    task = nullptr;
    std::lock_guard lock(mutex_);
    taskEnded();
  }).detach();
}

void WorkerPool::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && busy_ == 0; });
}

bool WorkerPool::stop(std::chrono::milliseconds patience) {
  std::deque<std::function<void()>> dropped;
  std::unique_lock lock(mutex_);
  stopping_ = true;
  dropped.swap(tasks_);
  wake_.notify_all();
  const bool finished = idle_.wait_for(lock, patience, [this] { return busy_ == 0; });
  lock.unlock();
  // What the dropped tasks hold is let go of here, outside the lock.
  dropped.clear();
  return finished;
}

void WorkerPool::finishBeforeExit(int status, std::chrono::milliseconds patience) {
  if (shared().stop(patience)) return;
  QLOG_WARN("a task still runs after {} ms: ending without destroying anything", patience.count());
  Logger::shared().flush();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    ++busy_;
    lock.unlock();
    task();
    // What the task holds goes here, outside the lock, and before it counts
    // as done.
    task = nullptr;
    lock.lock();
    taskEnded();
  }
}

void WorkerPool::taskEnded() {
  --busy_;
  if (tasks_.empty() && busy_ == 0) idle_.notify_all();
}

}  // namespace quorlane

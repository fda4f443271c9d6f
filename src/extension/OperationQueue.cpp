#include "extension/OperationQueue.h"

#include <algorithm>

namespace quorlane::extension {

OperationQueue::OperationQueue(int maxConcurrentOperationCount) {
  for (int i = 0; i < std::max(1, maxConcurrentOperationCount); ++i) workers_.emplace_back([this] { work(); });
}

OperationQueue::~OperationQueue() {
  cancelAllOperations();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(operation));
  }
  changed_.notify_all();
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
  addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
  std::vector<std::shared_ptr<Operation>> all;
  {
    std::lock_guard lock(mutex_);
    all.assign(waiting_.begin(), waiting_.end());
    all.insert(all.end(), running_.begin(), running_.end());
  }
  // Outside the lock: a cancelled operation may wake its own thread.
  for (auto& operation : all) operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && running_.empty(); });
}

void OperationQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    auto operation = waiting_.front();
    waiting_.pop_front();
    running_.push_back(operation);
    lock.unlock();
    // A cancelled operation still runs: it decides itself what to skip.
    operation->main();
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), operation));
    changed_.notify_all();
  }
}

}  // namespace quorlane::extension

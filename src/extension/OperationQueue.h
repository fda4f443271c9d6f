#pragma once
// Runs operations in the order they were added on a thread of its own, at
// most `maxConcurrentOperationCount` at a time (the extension uses one).
// Destroying the queue cancels what is left and waits for the running one.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "extension/Operation.h"

// The extension carries its own queue, apart from the platform's serial one:
// its operations can be cancelled, and the queue waits for the running one.
namespace quorlane::extension {

class OperationQueue {
 public:
  explicit OperationQueue(int maxConcurrentOperationCount = 1);
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  int maxConcurrentOperationCount() const { return static_cast<int>(workers_.size()); }
  void addOperation(std::shared_ptr<Operation> operation);
  void addOperationWithBlock(std::function<void()> block);
  // Cancels the waiting operations and the running ones.
  void cancelAllOperations();
  // Blocks until no operation waits or runs (tests).
  void waitUntilAllOperationsAreFinished();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Operation>> waiting_;
  std::vector<std::shared_ptr<Operation>> running_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quorlane::extension

#pragma once
// A serial operation queue: operations run one at a time, in the order they
// were added, on a thread of the queue's own. Dropping the last reference to
// the queue never waits: the running operation finishes on its thread and
// the ones still waiting are discarded, so an operation may itself release
// the object that owns the queue.

#include <functional>
#include <memory>

namespace quorlane {

class OperationQueue {
 public:
  OperationQueue();
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::function<void()> operation);
  // Blocks until every operation added so far has run (tests, shutdown).
  // Never call it from an operation of the same queue.
  void waitUntilAllOperationsAreFinished();
  // Whether the calling thread is this queue's.
  bool isCurrent() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quorlane

/*
 * Runs queued closures one at a time on a detached worker thread. The queue and the worker share a
 * State through shared_ptr, so the worker keeps it alive after the queue is destroyed. The
 * destructor only raises stopping, and the worker then drops the pending operations and exits.
 */
#include "platform/foundation/OperationQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorlane {

// Shared by the queue and its thread, so the thread can outlive the queue.
struct OperationQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> operations;
  bool running = false;
  bool stopping = false;
  std::thread::id thread;

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !operations.empty(); });
      // Checked only between operations, so a running operation always finishes first.
      if (stopping) {
        operations.clear();
        // Wakes any waitUntilAllOperationsAreFinished caller, which now sees an empty queue.
        idle.notify_all();
        return;
      }
      auto operation = std::move(operations.front());
      operations.pop_front();
      running = true;
      lock.unlock();
      operation();
      // Whatever the operation captured goes here, outside the lock.
      operation = nullptr;
      lock.lock();
      running = false;
      if (operations.empty()) idle.notify_all();
    }
  }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {
  std::thread worker([state = state_] { state->work(); });
  state_->thread = worker.get_id();
  worker.detach();
}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
}

void OperationQueue::addOperation(std::function<void()> operation) {
  {
    std::lock_guard lock(state_->mutex);
    state_->operations.push_back(std::move(operation));
  }
  state_->wake.notify_one();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(state_->mutex);
  // The wait also needs !running, because the queue is empty as soon as the last operation is
  // taken, before it has run.
  state_->idle.wait(lock, [this] { return state_->operations.empty() && !state_->running; });
}

bool OperationQueue::isCurrent() const { return std::this_thread::get_id() == state_->thread; }

}  // namespace quorlane

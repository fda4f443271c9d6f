#pragma once
// A unit of work for an OperationQueue. Cancelling only sets a flag (and
// lets a waiting operation wake up); the operation decides what it skips.

#include <atomic>
#include <functional>
#include <memory>

namespace quorlane {

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  virtual ~Operation() = default;
  virtual void main() = 0;
  virtual void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }

 private:
  std::atomic<bool> cancelled_{false};
};

// An operation that runs one block unless it was cancelled first.
class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}
  void main() override {
    if (!isCancelled()) block_();
  }

 private:
  std::function<void()> block_;
};

}  // namespace quorlane

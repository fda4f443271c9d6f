#pragma once
// Holds a stand-in's answers until the test lets them go, so that a step the
// test takes while an answer is on its way surely comes first, however busy
// the machine is. The stand-in's serving thread calls pass() where the answer
// would go out; the test closes the gate before the request and opens it once
// its step is done. A gate is open unless closed, and opens when destroyed so
// that no serving thread is left waiting.

#include <condition_variable>
#include <mutex>

namespace quorlane::test {

class AnswerGate {
 public:
  AnswerGate() = default;
  ~AnswerGate() { open(); }
  AnswerGate(const AnswerGate&) = delete;
  AnswerGate& operator=(const AnswerGate&) = delete;

  // Answers that reach the gate from now on wait there.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // Lets every waiting answer go, and the later ones through.
  void open() {
    {
      std::lock_guard lock(mutex_);
      closed_ = false;
    }
    changed_.notify_all();
  }

  // On the stand-in's thread: returns once the gate is open.
  void pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait(lock, [this] { return !closed_; });
    --waiting_;
    ++passed_;
  }

  bool isOpen() const {
    std::lock_guard lock(mutex_);
    return !closed_;
  }
  // How many answers wait at the gate now: a request surely reached the
  // stand-in once one does.
  int held() const {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  // How many answers went through in all.
  int passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  int waiting_ = 0;
  int passed_ = 0;
};

}  // namespace quorlane::test

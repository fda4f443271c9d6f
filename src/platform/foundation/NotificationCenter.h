#pragma once
// Named notifications with an optional sender identity and a user-info
// dictionary. Thread-safe; observers run on the posting thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace quorlane {

struct Notification {
  std::string name;
  const void* object = nullptr;  // identity of the poster; never dereferenced
  ValueDict userInfo;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  // Keeps an observer registered; destroying it unregisters, and after the
  // destructor returns the handler is never called again.
  class Observer {
   public:
    Observer() = default;
    ~Observer() { reset(); }
    Observer(Observer&&) noexcept = default;
    Observer& operator=(Observer&& other) noexcept {
      if (this != &other) {
        reset();
        entry_ = std::move(other.entry_);
      }
      return *this;
    }
    void reset();
    bool active() const { return entry_ != nullptr; }

   private:
    friend class NotificationCenter;
    struct Entry;
    std::shared_ptr<Entry> entry_;
  };

  static NotificationCenter& defaultCenter();

  // Observes `name` (every name when empty) from `object` (any poster when null).
  [[nodiscard]] Observer addObserver(std::string name, const void* object, Handler handler);
  void post(const std::string& name, const void* object = nullptr, ValueDict userInfo = {});

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Observer::Entry>> entries_;
};

}  // namespace quorlane

/*
 * The center holds weak references to entries that each Observer owns strongly, so dropping an
 * Observer ends its registration. post() matches names and senders under the center's mutex. It
 * then calls handlers outside that mutex, each under its entry's delivery mutex.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace quorlane {

struct NotificationCenter::Observer::Entry {
  std::string name;
  const void* object;
  Handler handler;
  // Held while the handler runs, so unregistering waits for a delivery in
  // progress on another thread. Recursive: a handler may drop its own observer.
  std::recursive_mutex deliveryMutex;
  bool removed = false;
};

void NotificationCenter::Observer::reset() {
  if (!entry_) return;
  {
    std::lock_guard lock(entry_->deliveryMutex);
    // Setting removed under deliveryMutex waits out a handler running on another thread. After
    // this, post skips the entry even if it still holds a reference to it.
    entry_->removed = true;
  }
  entry_.reset();
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static auto* center = new NotificationCenter();
  return *center;
}

NotificationCenter::Observer NotificationCenter::addObserver(std::string name, const void* object, Handler handler) {
  Observer observer;
  observer.entry_ = std::make_shared<Observer::Entry>();
  observer.entry_->name = std::move(name);
  observer.entry_->object = object;
  observer.entry_->handler = std::move(handler);
  std::lock_guard lock(mutex_);
  // Expired entries are pruned only here, on each add.
  std::erase_if(entries_, [](const auto& weak) { return weak.expired(); });
  entries_.push_back(observer.entry_);
  return observer;
}

void NotificationCenter::post(const std::string& name, const void* object, ValueDict userInfo) {
  std::vector<std::shared_ptr<Observer::Entry>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : entries_) {
      auto entry = weak.lock();
      if (!entry) continue;
      if (!entry->name.empty() && entry->name != name) continue;
      if (entry->object && entry->object != object) continue;
      // Strong references keep the matched entries alive through delivery. The handlers run after
      // the lock is released, so they may post or add observers.
      targets.push_back(std::move(entry));
    }
  }
  Notification notification{name, object, std::move(userInfo)};
  for (auto& entry : targets) {
    std::lock_guard lock(entry->deliveryMutex);
    if (!entry->removed) entry->handler(notification);
  }
}

}  // namespace quorlane

#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace quorlane {

// A text field whose every read and write is whole, safe against a
// concurrent one; copying takes one consistent read.
class AtomicText {
 public:
  AtomicText() = default;
  AtomicText(const AtomicText& other) : value_(other.get()) {}
  AtomicText& operator=(const AtomicText& other) {
    if (this != &other) set(other.get());
    return *this;
  }

  std::optional<std::string> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> value_;
};

}  // namespace quorlane

/*
 * Owns one block from the host's allocator and frees it through the same services when destroyed.
 * It can be moved but not copied, and a failed allocation leaves an empty block of size 0.
 */
#pragma once
// A block of memory taken from the host's allocator and given back when the
// holder goes.

#include <cstdint>
#include <utility>

#include "platform/kits/hp/SystemServices.h"

namespace quorlane::apdk {

class ServiceMemory {
 public:
  ServiceMemory() = default;
  ServiceMemory(SystemServices& services, uint32_t size)
      : services_(&services), data_(services.allocateMemory(size)), size_(data_ ? size : 0) {}
  ~ServiceMemory() {
    if (data_) services_->freeMemory(data_);
  }
  ServiceMemory(ServiceMemory&& other) noexcept
      : services_(other.services_), data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  // Swapping hands the old block to `other`, which frees it when it goes.
  ServiceMemory& operator=(ServiceMemory&& other) noexcept {
    std::swap(services_, other.services_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }

  uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  SystemServices* services_ = nullptr;
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace quorlane::apdk

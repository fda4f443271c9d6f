/*
 * Opens the library at most once, on demand, through call_once. The handle is published with
 * release ordering, which pairs with isOpen(); error() reports the failure text.
 */
#include "platform/foundation/LazyLibrary.h"

#include "platform/foundation/Log.h"

namespace quorlane {

void* LazyLibrary::handle() {
  std::call_once(once_, [this] {
    void* loaded = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
      const char* reason = ::dlerror();
      // dlerror can return null; the soname then serves as the text.
      error_ = reason ? reason : soname_;
      QLOG_ERROR("{} not loaded: {}", soname_, error_);
    }
    handle_.store(loaded, std::memory_order_release);
  });
  return handle_.load(std::memory_order_acquire);
}

const std::string& LazyLibrary::error() {
  handle();
  return error_;
}

}  // namespace quorlane

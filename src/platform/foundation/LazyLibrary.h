#pragma once
// A shared library opened on its first use instead of with the program. Each
// library the program links brings its own dependencies, and the loader maps
// and relocates all of them before main(): a library that only some screens
// or some runs need costs every start unless it is opened when it is needed.
//
// The library's entry points the program calls are defined under their own
// names with QUORLANE_LAZY_FORWARD, so their callers stay as they are:
//
//   QUORLANE_LAZY_LIBRARY(smbLibrary, "libsmbclient.so.0")
//   QUORLANE_LAZY_FORWARD(smbLibrary(), int, smbc_free_context, (errno = ENOSYS, -1), (SMBCCTX * c, int s), (c, s))
//
// The program's own definitions win over the library's when both are loaded,
// so a program that also links the library (a test) still reaches one copy.

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace quorlane {

class LazyLibrary {
 public:
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the library on the first call; null when it cannot be opened
  // (error() says why, and the failure is logged once).
  void* handle();
  // Whether the library was opened already, without trying to open it.
  bool isOpen() const { return handle_.load(std::memory_order_acquire) != nullptr; }
  // Why the library could not be opened; empty while it could.
  const std::string& error();

  // The entry point `name` as the type the library's header gives it; null
  // when the library or the entry point is missing.
  template <typename Function>
  Function entry(const char* name) {
    void* library = handle();
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
  }

 private:
  const char* soname_;
  std::once_flag once_;
  std::atomic<void*> handle_{nullptr};
  std::string error_;
};

}  // namespace quorlane

// Defines `accessor()`, the library `soname` opened on first use. It is never
// destroyed: a call made while the program exits still finds it.
#define QUORLANE_LAZY_LIBRARY(accessor, soname)                    \
  quorlane::LazyLibrary& accessor() {                              \
    static auto* lazyLibrary = new quorlane::LazyLibrary(soname);  \
    return *lazyLibrary;                                           \
  }

// Defines the entry point `name` with the parameters `Params`, forwarding
// `Args` to the library; when the library or the entry point is missing it
// answers `missing` (an expression of the result type, or void()).
#define QUORLANE_LAZY_FORWARD(library, Result, name, missing, Params, Args) \
  extern "C" Result name Params {                                         \
    static const auto lazyTarget = (library).entry<decltype(&::name)>(#name); \
    if (!lazyTarget) return missing;                                      \
    return lazyTarget Args;                                               \
  }

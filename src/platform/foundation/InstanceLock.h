#pragma once
// One running program per data folder. The lock is an advisory lock on a
// file in that folder, held for the life of the object and dropped by the
// kernel when the process ends, so a crash never leaves a stale lock. Programs
// that may run side by side hold it shared; one that gets it alone knows no
// other is at work.

#include <filesystem>
#include <memory>
#include <string>

namespace quorlane {

class InstanceLock {
 public:
  // The lock on `file`, or null with `error` set when another process holds
  // it or the file cannot be opened.
  static std::unique_ptr<InstanceLock> acquire(const std::filesystem::path& file, std::string* error);
  // A lock on `file` that any number of processes hold together, while none
  // holds it alone: waits for a holder of acquire() to let go. Null with
  // `error` set when the file cannot be opened or locked.
  static std::unique_ptr<InstanceLock> acquireShared(const std::filesystem::path& file, std::string* error);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  static std::unique_ptr<InstanceLock> lock(const std::filesystem::path& file, int operation, std::string* error);
  int fd_;
};

}  // namespace quorlane

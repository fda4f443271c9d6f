#pragma once
// One running program per data folder. The lock is an advisory lock on a
// file in that folder, held for the life of the object and dropped by the
// kernel when the process ends, so a crash never leaves a stale lock.

#include <filesystem>
#include <memory>
#include <string>

namespace quorlane {

class InstanceLock {
 public:
  // The lock on `file`, or null with `error` set when another process holds
  // it or the file cannot be opened.
  static std::unique_ptr<InstanceLock> acquire(const std::filesystem::path& file, std::string* error);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace quorlane

#pragma once
// An open file descriptor that closes itself.

#include <unistd.h>

#include <utility>

namespace quorlane {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Hands the descriptor over, for a close whose result counts.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace quorlane

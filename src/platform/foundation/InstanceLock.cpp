/*
 * Takes a flock on a lock file that it opens or creates. The lock is either exclusive and
 * non-blocking or shared and blocking. The open descriptor goes to an InstanceLock, whose
 * destructor closes it and so releases the lock.
 */
#include "platform/foundation/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorlane {

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::filesystem::path& file, std::string* error) {
  return lock(file, LOCK_EX | LOCK_NB, error);
}

std::unique_ptr<InstanceLock> InstanceLock::acquireShared(const std::filesystem::path& file, std::string* error) {
  return lock(file, LOCK_SH, error);
}

std::unique_ptr<InstanceLock> InstanceLock::lock(const std::filesystem::path& file, int operation, std::string* error) {
  // O_CLOEXEC keeps launched child processes from inheriting the descriptor, which would otherwise
  // keep the lock held after this object goes.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  int locked;
  do {
    locked = ::flock(fd, operation);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Saved before close, because close may overwrite errno.
    int code = errno;
    ::close(fd);
    if (error) {
      *error = code == EWOULDBLOCK ? "another instance holds " + file.string()
                                   : "cannot lock " + file.string() + ": " + std::strerror(code);
    }
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace quorlane

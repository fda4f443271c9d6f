#include "platform/foundation/ScratchFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/SystemError.h"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

// A creator and a sweep may meet; a creator that loses tries again.
constexpr int kAttempts = 10;

fs::path systemTemporaryFolder() {
  std::error_code ignored;
  fs::path base = fs::temp_directory_path(ignored);
  return base.empty() ? fs::path("/tmp") : base;
}

// Whether `fd` is still the file at `path`: a sweep that took the lock
// first has removed the folder by the time the lock is ours.
bool stillThere(int fd, const fs::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

std::unique_ptr<ScratchFolder> ScratchFolder::make(const std::string& prefix, std::string* error) {
  const fs::path parent = systemTemporaryFolder();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
      if (error) *error = systemError("cannot make a folder in " + parent.string());
      return nullptr;
    }
    const fs::path folder = pattern;
    const fs::path lockFile = folder / kLockName;
    FileDescriptor lock(::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    std::error_code ignored;
    if (lock.get() < 0) {
      if (error) *error = systemError("cannot make " + lockFile.string());
      fs::remove_all(folder, ignored);
      return nullptr;
    }
    const bool locked = ::flock(lock.get(), LOCK_EX) == 0;
    if (!stillThere(lock.get(), lockFile)) continue;  // swept away: the name may be another's now
    if (locked) return std::unique_ptr<ScratchFolder>(new ScratchFolder(folder, lock.release()));
    fs::remove_all(folder, ignored);
  }
  if (error) *error = "cannot keep a folder in " + parent.string();
  return nullptr;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
  if (error) QLOG_WARN("could not remove {}: {}", path_.string(), error.message());
}

size_t ScratchFolder::removeLeftovers(const std::string& prefix, const fs::path& parent) {
  const fs::path folder = parent.empty() ? systemTemporaryFolder() : parent;
  const std::string start = prefix + "-";
  size_t removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with(start)) continue;
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
      continue;
    }
    // Held by its running program, or no folder of ours: left alone.
    FileDescriptor lock(::open((it->path() / kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
    if (!ignored) ++removed;
  }
  return removed;
}

}  // namespace quorlane

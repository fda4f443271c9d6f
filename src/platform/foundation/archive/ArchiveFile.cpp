#include "platform/foundation/archive/ArchiveFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/foundation/Paths.h"

namespace quorlane {

namespace {

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::optional<std::string> writeAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError("write");
    }
    done += static_cast<size_t>(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Bytes> ArchiveFile::read(const std::filesystem::path& path, std::string* error) {
  if (error) error->clear();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT && error) *error = systemError("open");
    return std::nullopt;
  }
  Bytes bytes;
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = systemError("read");
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

std::optional<std::string> ArchiveFile::writeAtomically(const std::filesystem::path& path, const Bytes& bytes) {
  auto folder = path.parent_path();
  if (folder.empty()) folder = ".";
  if (auto problem = Paths::ensureDirectory(folder)) return problem;
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return systemError("create " + temporary);
  auto fail = [&](std::string reason) {
    ::unlink(temporary.c_str());
    return std::optional<std::string>(std::move(reason));
  };
  if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0) return fail(systemError("chmod"));
  if (auto problem = writeAll(fd.get(), bytes)) return fail(*problem);
  if (::fsync(fd.get()) != 0) return fail(systemError("fsync"));
  if (::close(fd.release()) != 0) return fail(systemError("close"));
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(systemError("rename"));
  // Make the rename itself durable.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return std::nullopt;
}

std::optional<std::filesystem::path> ArchiveFile::moveAside(const std::filesystem::path& path) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = path.string() + ".bad-" + stamp;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorlane

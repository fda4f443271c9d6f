#include "extension/SharedFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/util/DirectoryManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

namespace {

// Claims a free name like `name` in `folder` for what `fill` writes.
std::optional<std::filesystem::path> writeUnderFreeName(const std::filesystem::path& folder, const std::string& name,
                                                        const AtomicFile::Filler& fill, std::string& error) {
  if (folder.empty()) {
    error = "no shared folder";
    return std::nullopt;
  }
  // A folder that cannot be made is the reason to tell, not the file in it.
  std::error_code made;
  if (!std::filesystem::is_directory(folder, made) && !std::filesystem::create_directories(folder, made) && made) {
    error = "cannot make " + folder.string() + ": " + made.message();
    QLOG_ERROR("Cannot save {}: {}", name, error);
    return std::nullopt;
  }
  // A shared item is the user's document: only its owner reads it.
  auto taken = AtomicFile::writeUnderFreeName(
      folder, [&name](int32_t number) { return DirectoryManager::availableNameCandidate(name, number); }, fill,
      error);
  if (taken) return folder / *taken;
  QLOG_ERROR("Cannot save {} in {}: {}", name, folder.string(), error);
  return std::nullopt;
}

}  // namespace

std::unique_ptr<InstanceLock> SharedFileWriter::holdSharedFolder(std::string& error) {
  const auto folder = DirectoryManager::shareDirectoryPath();
  const auto lockFile = Paths::sharedContainer() / kLockName;
  if (auto alone = InstanceLock::acquire(lockFile, nullptr)) {
    const size_t removed =
        AtomicFile::removeLeftovers(folder) + AtomicFile::removeLeftovers(folder / "Album.imgprint");
    if (removed > 0) QLOG_INFO("removed {} unfinished shared items of ended runs", removed);
  }
  return InstanceLock::acquireShared(lockFile, &error);
}

std::optional<std::filesystem::path> SharedFileWriter::write(const std::filesystem::path& folder,
                                                             const std::string& name,
                                                             const std::vector<uint8_t>& bytes, std::string& error) {
  return writeUnderFreeName(folder, name, [&bytes](int fd) { return AtomicFile::writeAll(fd, bytes); }, error);
}

std::optional<std::filesystem::path> SharedFileWriter::copy(const std::filesystem::path& folder,
                                                            const std::string& name,
                                                            const std::filesystem::path& source, std::string& error,
                                                            const std::function<bool()>& stop) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    error = "cannot read " + source.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return writeUnderFreeName(
      folder, name,
      [&](int fd) -> std::optional<std::string> {
        std::vector<uint8_t> piece(kCopyPiece);
        for (;;) {
          if (stop && stop()) return std::string("cancelled");
          ssize_t n = ::read(in.get(), piece.data(), piece.size());
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) return "cannot read " + source.string() + ": " + std::strerror(errno);
          if (n == 0) return std::nullopt;
          if (auto problem = AtomicFile::writeAll(fd, std::span(piece.data(), size_t(n)))) return problem;
        }
      },
      error);
}

void SharedFileWriter::markNewest(const std::filesystem::path& file) {
  timespec newest{};
  ::clock_gettime(CLOCK_REALTIME, &newest);
  auto later = [](const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  std::error_code error;
  for (std::filesystem::directory_iterator it(file.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    struct stat other {};
    if (it->path() == file || ::stat(it->path().c_str(), &other) != 0) continue;
    timespec after = other.st_mtim;
    if (++after.tv_nsec == 1000000000) {
      after.tv_nsec = 0;
      ++after.tv_sec;
    }
    if (later(after, newest)) newest = after;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, newest};
  if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
    QLOG_WARN("{} keeps its time: {}", file.string(), std::strerror(errno));
  }
}

}  // namespace quorlane

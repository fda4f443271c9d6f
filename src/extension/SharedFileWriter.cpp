#include "extension/SharedFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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
    error = "cannot read " + source.string();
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
          if (n < 0) return "cannot read " + source.string();
          if (n == 0) return std::nullopt;
          if (auto problem = AtomicFile::writeAll(fd, std::span(piece.data(), size_t(n)))) return problem;
        }
      },
      error);
}

}  // namespace quorlane

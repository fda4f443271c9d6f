#include "platform/foundation/archive/ArchiveFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemError.h"

namespace quorlane {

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
  return AtomicFile::write(path, bytes);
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

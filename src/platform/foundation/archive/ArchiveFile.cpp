/*
 * Wraps bounded reads, atomic writes, stat-based stamps and rename-aside for archive files, each a
 * single call on the path.
 */
#include "platform/foundation/archive/ArchiveFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

std::optional<Bytes> ArchiveFile::read(const std::filesystem::path& path, std::string* error) {
  return BoundedFile::read(path, kMaxBytes, error);
}

std::optional<std::string> ArchiveFile::writeAtomically(const std::filesystem::path& path, const Bytes& bytes) {
  auto folder = path.parent_path();
  // A bare file name has an empty parent, so the current folder is created or checked instead.
  if (folder.empty()) folder = ".";
  if (auto problem = Paths::ensureDirectory(folder)) return problem;
  return AtomicFile::write(path, bytes);
}

std::optional<ArchiveFile::Stamp> ArchiveFile::stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Stamp{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
               int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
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
    // RENAME_NOREPLACE fails with EEXIST when the target exists, which moves on to the next
    // suffix, up to -999; any other failure, such as a missing file, answers none.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorlane

#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/SystemError.h"

namespace quorlane {

namespace {

// A temporary file is named by this program's mark and a random part of
// eight hex digits, never after its target: the name is one no user's file
// has, so a start may remove what a killed write left in a folder that also
// holds the user's own hidden files, and it is short whatever the target's
// name, so a target that fits the file system's limit always has one.
constexpr std::string_view kTemporaryPrefix = ".quorlane-write-";
constexpr size_t kSuffixLength = 8;

// Creates a fresh hidden file beside `path`, ours alone (O_EXCL), and names
// it in `temporary`. mkstemp cannot be used: it always makes the file owner
// only, and a file shared under the umask must be born with its mode.
FileDescriptor createTemporary(const std::filesystem::path& path, mode_t mode, std::string& temporary,
                               const AtomicFile::Naming& naming) {
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string prefix = (path.parent_path() / kTemporaryPrefix).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[kSuffixLength + 1];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    temporary = prefix + suffix;
    if (naming) naming(temporary);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
  }
  return FileDescriptor();
}

// Fsyncs the folder, so that a name given or taken inside it lasts.
void syncFolder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// A hidden temporary file beside `path` that holds what `fill` wrote on
// disk, with the mode asked; on failure it is gone again.
std::optional<std::string> writeTemporary(const std::filesystem::path& path, const AtomicFile::Filler& fill,
                                          AtomicFile::Access access, std::string& temporary,
                                          const AtomicFile::Naming& naming = {}) {
  const mode_t mode = access == AtomicFile::Access::ownerOnly ? S_IRUSR | S_IWUSR : 0666;
  FileDescriptor fd = createTemporary(path, mode, temporary, naming);
  if (fd.get() < 0) return systemError("create " + temporary);
  auto fail = [&](std::string reason) {
    ::unlink(temporary.c_str());
    return std::optional<std::string>(std::move(reason));
  };
  // Exactly owner-only, whatever the umask took away.
  if (access == AtomicFile::Access::ownerOnly && ::fchmod(fd.get(), mode) != 0) return fail(systemError("chmod"));
  if (auto problem = fill(fd.get())) return fail(*problem);
  if (::fsync(fd.get()) != 0) return fail(systemError("fsync"));
  if (::close(fd.release()) != 0) return fail(systemError("close"));
  return std::nullopt;
}

// The filler of bytes held in memory.
AtomicFile::Filler bytesFiller(std::span<const uint8_t> bytes) {
  return [bytes](int fd) { return AtomicFile::writeAll(fd, bytes); };
}

}  // namespace

std::optional<std::string> AtomicFile::writeAll(int fd, std::span<const uint8_t> bytes) {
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

bool AtomicFile::isTemporaryName(const std::string& name) {
  if (name.size() != kTemporaryPrefix.size() + kSuffixLength || !name.starts_with(kTemporaryPrefix)) return false;
  return std::all_of(name.begin() + long(kTemporaryPrefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string AtomicFile::temporarySuffix(const std::string& name) {
  return isTemporaryName(name) ? name.substr(name.size() - kSuffixLength) : std::string();
}

size_t AtomicFile::removeLeftovers(const std::filesystem::path& folder) {
  size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!isTemporaryName(it->path().filename().string())) continue;
    // Only a file of this user's own: another's is no write of this program's run.
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
      continue;
    }
    std::error_code ignored;
    if (std::filesystem::remove(it->path(), ignored)) ++removed;
  }
  return removed;
}

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                             Access access) {
  std::string temporary;
  if (auto problem = writeTemporary(path, bytesFiller(bytes), access, temporary)) return problem;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    auto problem = systemError("rename");
    ::unlink(temporary.c_str());
    return problem;
  }
  syncFolder(path.parent_path());
  return std::nullopt;
}

std::optional<std::string> AtomicFile::writeUnderFreeName(const std::filesystem::path& folder,
                                                          const std::function<std::string(int32_t)>& nameFor,
                                                          std::span<const uint8_t> bytes, std::string& error,
                                                          Access access) {
  return writeUnderFreeName(folder, nameFor, bytesFiller(bytes), error, access);
}

std::optional<std::string> AtomicFile::writeUnderFreeName(const std::filesystem::path& folder,
                                                          const std::function<std::string(int32_t)>& nameFor,
                                                          const Filler& fill, std::string& error, Access access,
                                                          const Naming& naming) {
  std::string temporary;
  if (auto problem = writeTemporary(folder / nameFor(0), fill, access, temporary, naming)) {
    error = *problem;
    return std::nullopt;
  }
  return moveUnderFreeName(temporary, folder, nameFor, error);
}

std::optional<std::string> AtomicFile::moveUnderFreeName(const std::filesystem::path& file,
                                                         const std::filesystem::path& folder,
                                                         const std::function<std::string(int32_t)>& nameFor,
                                                         std::string& error) {
  std::optional<std::string> taken;
  std::string failure;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0) failure = systemError("fsync " + file.filename().string());
  // A hard link claims a name only when no file has it, in one step.
  for (int32_t number = 0; !taken && failure.empty(); ++number) {
    const std::string name = nameFor(number);
    if (::link(file.c_str(), (folder / name).c_str()) == 0) {
      taken = name;
    } else if (errno != EEXIST || number == INT32_MAX) {
      failure = systemError("link " + name);
    }
  }
  if (!taken) error = failure;
  ::unlink(file.c_str());
  if (taken) syncFolder(folder);
  return taken;
}

}  // namespace quorlane

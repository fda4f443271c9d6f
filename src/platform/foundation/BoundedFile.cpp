#include "platform/foundation/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/SystemError.h"

namespace quorlane {

namespace {

std::string tooLarge(size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace

std::optional<std::vector<uint8_t>> BoundedFile::read(const std::filesystem::path& path, size_t maxBytes,
                                                      std::string* error) {
  if (error) error->clear();
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT && error) *error = systemError("open");
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) > maxBytes) {
    if (error) *error = tooLarge(maxBytes);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  if (S_ISREG(info.st_mode)) bytes.reserve(size_t(info.st_size));
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = systemError("read");
      return std::nullopt;
    }
    if (n == 0) break;
    // The size looked at first may have grown since, or the file may be no
    // regular file at all.
    if (size_t(n) > maxBytes - bytes.size()) {
      if (error) *error = tooLarge(maxBytes);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

}  // namespace quorlane

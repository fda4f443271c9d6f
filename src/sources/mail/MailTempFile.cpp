#include "sources/mail/MailTempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/foundation/Paths.h"

namespace quorlane {

std::shared_ptr<MailTempFile> MailTempFile::create(std::string& error) {
  auto folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) {
    error = *problem;
    return nullptr;
  }
  std::string pattern = (folder / "mail-XXXXXX").string();
  // mkstemp makes the file 0600 and never reuses an existing name.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::shared_ptr<MailTempFile>(new MailTempFile(pattern, fd));
}

MailTempFile::~MailTempFile() {
  if (fd_ >= 0) ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

bool MailTempFile::append(std::string_view bytes) {
  while (!failed_ && !bytes.empty()) {
    ssize_t written = fd_ < 0 ? -1 : ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      break;
    }
    size_ += static_cast<uint64_t>(written);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return !failed_;
}

bool MailTempFile::finish() {
  if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

std::optional<Bytes> MailTempFile::readAll() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes(static_cast<size_t>(size_));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<uint64_t>(in.gcount()) != size_) return std::nullopt;
  return bytes;
}

bool MailTempFile::copyTo(const std::filesystem::path& target, std::string& error) const {
  std::error_code code;
  // A hard link costs nothing where Temp and the target share a file system.
  std::filesystem::create_hard_link(path_, target, code);
  if (!code) return true;
  if (!std::filesystem::copy_file(path_, target, std::filesystem::copy_options::none, code)) {
    error = code.message();
    return false;
  }
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               code);
  return true;
}

}  // namespace quorlane

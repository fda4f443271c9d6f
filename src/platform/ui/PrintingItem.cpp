/*
 * Opens a file once and serves every later read and PDF parse from that one descriptor. Reads use
 * pread at an explicit offset, so callers on different threads share no file position.
 */
#include "platform/ui/PrintingItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/graphics/PdfDocument.h"

namespace quorlane::ui {

std::shared_ptr<const PrintingItem> PrintingItem::open(const std::filesystem::path& path, std::string* error) {
  // O_CLOEXEC keeps the descriptor out of any child process the program starts.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path.string() + ": " + std::system_category().message(errno);
    return nullptr;
  }
  return std::make_shared<const PrintingItem>(fd);
}

std::optional<size_t> PrintingItem::read(uint64_t offset, uint8_t* into, size_t length, std::string* error) const {
  for (;;) {
    const ssize_t got = ::pread(fd_.get(), into, length, off_t(offset));
    // A short count is returned as it is, and 0 means the offset is at or past the end of the
    // file.
    if (got >= 0) return size_t(got);
    // A read cut short by a signal is retried rather than reported as a failure.
    if (errno == EINTR) continue;
    if (error) *error = std::system_category().message(errno);
    return std::nullopt;
  }
}

std::shared_ptr<gfx::PdfDocument> PrintingItem::document(std::string* error) const {
  return gfx::PdfDocument::openDescriptor(fd_.get(), error);
}

}  // namespace quorlane::ui

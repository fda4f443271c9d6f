#pragma once
// A PDF document the print dialog prints, held as an open file: it costs no
// memory whatever its size, and stays whole while the print service sends
// it, also once its name is gone from the folder. Any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace quorlane::gfx {
class PdfDocument;
}

namespace quorlane::ui {

class PrintingItem {
 public:
  // The file at `path`, opened for reading; null, with `error`, when it
  // cannot be opened. The file may be removed at once.
  static std::shared_ptr<const PrintingItem> open(const std::filesystem::path& path, std::string* error);
  // The file that `fd` has open for reading; takes the descriptor over.
  explicit PrintingItem(int fd) : fd_(fd) {}

  // Copies up to `length` bytes from `offset` into `into`: how many, 0 at
  // the end of the file; none, with `error`, when the file cannot be read.
  std::optional<size_t> read(uint64_t offset, uint8_t* into, size_t length, std::string* error) const;
  // The document, read from the file as its pages are asked for; null, with
  // `error`, when the file holds no PDF.
  std::shared_ptr<gfx::PdfDocument> document(std::string* error = nullptr) const;

 private:
  FileDescriptor fd_;
};

using PrintingItems = std::vector<std::shared_ptr<const PrintingItem>>;

}  // namespace quorlane::ui

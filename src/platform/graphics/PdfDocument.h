#pragma once
// A PDF document read through Poppler. A document and its pages are used by
// one thread at a time, which need not be the one that opened it: Poppler
// draws one page of a document at a time, so threads that draw at the same
// time open the file once each.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/PdfPage.h"

typedef struct _PopplerDocument PopplerDocument;

namespace quorlane::gfx {

class PdfDocument : public std::enable_shared_from_this<PdfDocument> {
 public:
  // The error text of a document protected by a password.
  static constexpr const char* kPasswordError = "The document is protected by a password";

  // Null, with `error` set, when the file is missing, no PDF, damaged or
  // protected by a password. A small file is read whole; a large one is read
  // from the file as pages need it, so its size costs no memory.
  static std::shared_ptr<PdfDocument> open(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<PdfDocument> openData(std::vector<uint8_t> bytes, std::string* error = nullptr);
  // The document in an open file, read from it as pages need it, also when
  // the file has no name any more; `fd` stays the caller's.
  static std::shared_ptr<PdfDocument> openDescriptor(int fd, std::string* error = nullptr);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int pageCount() const;
  // Page `index`, counted from 0; none outside 0 .. pageCount() − 1.
  std::optional<PdfPage> page(int index) const;

 private:
  PdfDocument(PopplerDocument* document, std::shared_ptr<std::vector<uint8_t>> bytes);
  PopplerDocument* document_;
  std::shared_ptr<std::vector<uint8_t>> bytes_;  // the data a document from memory reads
};

}  // namespace quorlane::gfx

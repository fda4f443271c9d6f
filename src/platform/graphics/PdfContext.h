#pragma once
// Writes a PDF document page by page; units are PDF points (1/72 inch), with
// the origin at the top-left corner of each page.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"

namespace quorlane::gfx {

class PdfContext : public GraphicsContext {
 public:
  // A document written to `path`; null when the file cannot be created.
  static std::unique_ptr<PdfContext> create(const std::filesystem::path& path);
  // A document kept in memory (see data()).
  static std::unique_ptr<PdfContext> createInMemory();
  ~PdfContext() override;

  // Starts a page of the given size; ends the open page first.
  void beginPage(Size pageSize);
  void endPage();
  int pageCount() const { return pageCount_; }

  // Ends the open page and completes the document. False, with error(), when
  // the document could not be written.
  bool finish();
  const std::string& error() const { return error_; }
  // The finished document of createInMemory().
  const std::vector<uint8_t>& data() const { return *buffer_; }

 private:
  PdfContext(cairo_surface_t* surface, std::shared_ptr<std::vector<uint8_t>> buffer);
  static std::unique_ptr<PdfContext> adopt(cairo_surface_t* surface, std::shared_ptr<std::vector<uint8_t>> buffer);

  std::shared_ptr<std::vector<uint8_t>> buffer_;
  bool pageOpen_ = false;
  bool finished_ = false;
  int pageCount_ = 0;
  std::string error_;
};

}  // namespace quorlane::gfx

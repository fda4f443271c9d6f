#pragma once
// Draws pages of a PDF document fitted into the printable rectangle: kept in
// proportion and centred, enlarged when smaller, shrunk when larger. The PDF
// content draws its prepared page through it on the main thread; a job's
// pages are drawn through drawers of their own on worker threads.

#include <memory>

#include "platform/graphics/PdfDocument.h"
#include "printing/providers/PageDrawer.h"

namespace quorlane {

class PDFPageDrawer : public PageDrawer {
 public:
  explicit PDFPageDrawer(std::shared_ptr<const gfx::PdfDocument> document) : document_(std::move(document)) {}

  void drawPageInRect(int64_t page, gfx::GraphicsContext& context, gfx::Rect rect) override {
    draw(*document_, page, context, rect);
  }

  // Page 0 and pages past the end draw nothing.
  static void draw(const gfx::PdfDocument& document, int64_t page, gfx::GraphicsContext& context, gfx::Rect rect);

 private:
  std::shared_ptr<const gfx::PdfDocument> document_;
};

}  // namespace quorlane

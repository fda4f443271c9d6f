#include "platform/graphics/PdfContext.h"

#include <cairo-pdf.h>

#include <cstring>

namespace quorlane::gfx {
namespace {

cairo_status_t appendToBuffer(void* closure, const unsigned char* data, unsigned int length) {
  auto* buffer = static_cast<std::vector<uint8_t>*>(closure);
  buffer->insert(buffer->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The first page gets its real size in beginPage(); the surface needs one now.
constexpr double kInitialSide = 1;

}  // namespace

PdfContext::PdfContext(cairo_surface_t* surface, std::shared_ptr<std::vector<uint8_t>> buffer)
    : GraphicsContext(surface), buffer_(std::move(buffer)) {}

std::unique_ptr<PdfContext> PdfContext::adopt(cairo_surface_t* surface, std::shared_ptr<std::vector<uint8_t>> buffer) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  std::unique_ptr<PdfContext> context(new PdfContext(surface, std::move(buffer)));
  cairo_surface_destroy(surface);  // the context holds its own reference
  return context;
}

std::unique_ptr<PdfContext> PdfContext::create(const std::filesystem::path& path) {
  return adopt(cairo_pdf_surface_create(path.c_str(), kInitialSide, kInitialSide),
               std::make_shared<std::vector<uint8_t>>());
}

std::unique_ptr<PdfContext> PdfContext::createInMemory() {
  auto buffer = std::make_shared<std::vector<uint8_t>>();
  return adopt(cairo_pdf_surface_create_for_stream(appendToBuffer, buffer.get(), kInitialSide, kInitialSide), buffer);
}

PdfContext::~PdfContext() { finish(); }

void PdfContext::beginPage(Size pageSize) {
  if (finished_) return;
  endPage();
  cairo_pdf_surface_set_size(surface(), std::max(pageSize.width, 1.0), std::max(pageSize.height, 1.0));
  // Each page starts from a clean state: transforms of the previous page end with it.
  save();
  pageOpen_ = true;
}

void PdfContext::endPage() {
  if (!pageOpen_) return;
  restore();
  cairo_show_page(native());
  pageOpen_ = false;
  ++pageCount_;
}

bool PdfContext::finish() {
  if (finished_) return error_.empty();
  endPage();
  finished_ = true;
  cairo_surface_finish(surface());
  cairo_status_t status = cairo_surface_status(surface());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_status(native());
  if (status != CAIRO_STATUS_SUCCESS) error_ = cairo_status_to_string(status);
  return error_.empty();
}

}  // namespace quorlane::gfx

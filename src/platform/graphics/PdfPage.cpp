#include "platform/graphics/PdfPage.h"

#include <poppler.h>

#include "platform/graphics/GraphicsContext.h"

namespace quorlane::gfx {

PdfPage::PdfPage(std::shared_ptr<const PdfDocument> document, PopplerPage* page)
    : document_(std::move(document)), page_(page) {}

PdfPage::PdfPage(const PdfPage& other) : document_(other.document_), page_(POPPLER_PAGE(g_object_ref(other.page_))) {}

PdfPage& PdfPage::operator=(const PdfPage& other) {
  if (this != &other) {
    g_object_ref(other.page_);
    g_object_unref(page_);
    page_ = other.page_;
    document_ = other.document_;
  }
  return *this;
}

PdfPage::~PdfPage() { g_object_unref(page_); }

Size PdfPage::size() const {
  double width = 0, height = 0;
  poppler_page_get_size(page_, &width, &height);
  return {width, height};
}

void PdfPage::render(GraphicsContext& context) const {
  cairo_t* cr = context.native();
  cairo_save(cr);
  const Size box = size();
  cairo_rectangle(cr, 0, 0, box.width, box.height);
  cairo_clip(cr);
  poppler_page_render_for_printing(page_, cr);
  cairo_restore(cr);
}

}  // namespace quorlane::gfx

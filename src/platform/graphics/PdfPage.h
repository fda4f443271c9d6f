#pragma once
// One page of a PdfDocument; keeps its document open.

#include <memory>

#include "platform/graphics/Geometry.h"

typedef struct _PopplerPage PopplerPage;

namespace quorlane::gfx {

class GraphicsContext;
class PdfDocument;

class PdfPage {
 public:
  PdfPage(std::shared_ptr<const PdfDocument> document, PopplerPage* page);
  PdfPage(const PdfPage& other);
  PdfPage& operator=(const PdfPage& other);
  ~PdfPage();

  // The crop box in points, turned by the page's own rotation.
  Size size() const;
  // Draws the page as it prints (annotations that print, no form highlights)
  // into the rectangle (0, 0, size()) of the context's current user space,
  // upright.
  void render(GraphicsContext& context) const;

 private:
  std::shared_ptr<const PdfDocument> document_;
  PopplerPage* page_;
};

}  // namespace quorlane::gfx

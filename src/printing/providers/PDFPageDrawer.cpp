/*
 * Draws one PDF page scaled to fit a rectangle and centred in it. For example, a 612×792 page in a
 * 2400×3000 rectangle gets scale min(3.92, 3.79) ≈ 3.79, is drawn about 2318 wide, and shifts
 * about 41 right and 0 down.
 */
#include "printing/providers/PDFPageDrawer.h"

#include <algorithm>
#include <optional>

#include "platform/graphics/GraphicsContext.h"

namespace quorlane {

void PDFPageDrawer::draw(const gfx::PdfDocument& document, int64_t number, gfx::GraphicsContext& context,
                         gfx::Rect rect) {
  if (number < 1 || number > document.pageCount()) return;
  std::optional<gfx::PdfPage> page = document.page(int(number - 1));
  if (!page) return;
  const gfx::Size box = page->size();
  if (!(box.width > 0) || !(box.height > 0) || rect.isEmpty()) return;
  const double scale = std::min(rect.width() / box.width, rect.height() / box.height);
  // Undoes the translate and scale once the page is rendered.
  gfx::ScopedGraphicsState state(context);
  context.translate(rect.x() + (rect.width() - box.width * scale) / 2,
                    rect.y() + (rect.height() - box.height * scale) / 2);
  context.scale(scale, scale);
  page->render(context);
}

}  // namespace quorlane

/*
 * Reads the bundled test-page image afresh on each call and uses it twice: to size a margin that
 * centres it on the page, and to draw page 1 scaled to the printable width.
 */
#include "printing/providers/TestPageProvider.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageDecoder.h"

namespace quorlane {

gfx::Image TestPageProvider::pageImage() {
  std::string error;
  gfx::Image image = gfx::ImageDecoder::load(Paths::resource("test-page.png"), &error);
  if (!image) QLOG_ERROR("Cannot load the test page: {}", error);
  return image;
}

int32_t TestPageProvider::marginForPageSize(gfx::Size pageSize) {
  const gfx::Image image = pageImage();
  const int32_t d = currentResolution();
  // Without the image there is nothing to centre.
  if (!image || d == 0) return 0;
  const double leftover = std::min(std::max(pageSize.width - image.width(), 0.0),
                                   std::max(pageSize.height - image.height(), 0.0));
  const int64_t half = int64_t(0.5 * leftover);
  // The image sits in the smaller spare side, split in two and scaled by the resolution: a 2550 by
  // 3300 page with a 2400 by 3000 image leaves min(150, 300) = 150, half 75, and at 300 gives 75 *
  // 254 / 300 = 63.
  return int32_t(half * 254 / d);
}

void TestPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  // There is one page: a job asking for page 0 or page 2 gets a blank sheet.
  if (preparedPage_ != 1) return;
  const gfx::Image image = pageImage();
  if (!image) return;
  // The height is scaled by the same factor as the width, so the aspect ratio holds: a 2000 by
  // 3000 image in a 1000-wide rect is drawn 1500 tall.
  const float s = float(rect.width()) / float(image.width());
  context.drawImage(image, {rect.x(), rect.y(), rect.width(), double(float(image.height()) * s)},
                    gfx::ImageFilter::Good);
}

}  // namespace quorlane

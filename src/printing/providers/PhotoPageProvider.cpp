#include "printing/providers/PhotoPageProvider.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

int64_t PhotoPageProvider::pageCountInRect(gfx::Rect) { return photoCache_ ? int64_t(photoCache_->count()) : 0; }

void PhotoPageProvider::preparePage(int64_t page, std::function<void()> completion) {
  *preparedPage_ = gfx::Image();
  // Page 0 and pages past the last photo are left blank.
  if (!photoCache_ || page < 1 || uint64_t(page) > photoCache_->count()) {
    completion();
    return;
  }
  photoCache_->resolveImage(int32_t(page - 1), [prepared = preparedPage_, completion = std::move(completion)](
                                                   gfx::Image image) {
    *prepared = std::move(image);
    completion();
  });
}

void PhotoPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  // The photo is drawn once; letting go of it keeps one photo in memory at a time.
  gfx::Image photo = std::exchange(*preparedPage_, gfx::Image());
  if (!photo) {
    QLOG_INFO("PhotoPageProvider: no page prepared");
    return;
  }
  // Stand the photo upright first (turns and mirrors alike); the layout below
  // then works on the picture as it is seen.
  photo = photo.upright();
  const float iw = float(photo.width()), ih = float(photo.height());
  if (!(iw > 0) || !(ih > 0)) return;

  HXProfile::Size photoSize;
  if (auto profile = selectedProfile()) photoSize = profile->photoSize();
  float pw = float(photoSize.width), ph = float(photoSize.height);
  // The profile's photo size follows the photo's orientation; squares never turn.
  if ((iw < ih && pw > ph) || (iw > ih && pw < ph)) std::swap(pw, ph);
  const float d = float(layoutResolution());
  const float tw = pw == 0 ? iw : pw / 254 * d;
  const float th = ph == 0 ? ih : ph / 254 * d;
  const float w = std::min(float(rect.width()), tw);
  const float h = std::min(float(rect.height()), th);
  if (!(w > 0) || !(h > 0)) return;
  const float s = w / h < iw / ih ? w / iw : h / ih;
  context.drawImage(photo, {rect.x(), rect.y(), double(iw * s), double(ih * s)}, gfx::ImageFilter::Good);
}

}  // namespace quorlane

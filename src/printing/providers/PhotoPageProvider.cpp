#include "printing/providers/PhotoPageProvider.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

// Why a page's photo is missing, naming it when it has a name.
std::string unreadableText(const std::optional<std::string>& name) {
  if (!name) return localized("print.photo-unreadable");
  std::string text = localized("print.named-photo-unreadable");
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, *name);
  return text;
}

}  // namespace

int64_t PhotoPageProvider::pageCountInRect(gfx::Rect) { return photoCache_ ? int64_t(photoCache_->count()) : 0; }

void PhotoPageProvider::preparePage(int64_t page, std::function<void()> completion) {
  *preparedPage_ = gfx::Image();
  preparedError_->reset();
  // Page 0 and pages past the last photo are left blank.
  if (!photoCache_ || page < 1 || uint64_t(page) > photoCache_->count()) {
    completion();
    return;
  }
  const int32_t index = int32_t(page - 1);
  photoCache_->resolveImage(index, [prepared = preparedPage_, failed = preparedError_, cache = photoCache_, index,
                                    completion = std::move(completion)](gfx::Image image) {
    if (!image) *failed = unreadableText(cache->nameOf(index));
    *prepared = std::move(image);
    completion();
  });
}

PhotoPageProvider::Layout PhotoPageProvider::currentLayout() {
  Layout layout;
  if (auto profile = selectedProfile()) layout.photoSize = profile->photoSize();
  layout.dpi = float(layoutResolution());
  return layout;
}

void PhotoPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  // The photo is drawn once; letting go of it keeps one photo in memory at a time.
  gfx::Image photo = std::exchange(*preparedPage_, gfx::Image());
  if (!photo) {
    QLOG_INFO("PhotoPageProvider: no page prepared");
    return;
  }
  drawPhoto(context, std::move(photo), rect, currentLayout());
}

void PhotoPageProvider::drawPhoto(gfx::GraphicsContext& context, gfx::Image photo, gfx::Rect rect,
                                  const Layout& layout) {
  // Stand the photo upright first (turns and mirrors alike); the layout below
  // then works on the picture as it is seen.
  photo = photo.upright();
  const float iw = float(photo.width()), ih = float(photo.height());
  if (!(iw > 0) || !(ih > 0)) return;

  float pw = float(layout.photoSize.width), ph = float(layout.photoSize.height);
  // The profile's photo size follows the photo's orientation; squares never turn.
  if ((iw < ih && pw > ph) || (iw > ih && pw < ph)) std::swap(pw, ph);
  const float d = layout.dpi;
  const float tw = pw == 0 ? iw : pw / 254 * d;
  const float th = ph == 0 ? ih : ph / 254 * d;
  const float w = std::min(float(rect.width()), tw);
  const float h = std::min(float(rect.height()), th);
  if (!(w > 0) || !(h > 0)) return;
  const float s = w / h < iw / ih ? w / iw : h / ih;
  context.drawImage(photo, {rect.x(), rect.y(), double(iw * s), double(ih * s)}, gfx::ImageFilter::Good);
}

namespace {

// Draws each page's photo as loaded on the drawing thread; pages outside the
// album stay blank, and a photo that cannot be loaded is told by name.
class PhotoPageDrawer : public PageDrawer {
 public:
  using Draw = std::function<void(gfx::GraphicsContext&, gfx::Image, gfx::Rect)>;
  using Names = std::vector<std::optional<std::string>>;
  PhotoPageDrawer(PhotoCache::Loader load, std::shared_ptr<const Names> names, Draw draw)
      : load_(std::move(load)), names_(std::move(names)), draw_(std::move(draw)) {}

  void drawPageInRect(int64_t page, gfx::GraphicsContext& context, gfx::Rect rect) override {
    error_.reset();
    if (page < 1 || uint64_t(page) > names_->size()) return;
    gfx::Image photo = load_(int32_t(page - 1));
    if (!photo) {
      error_ = unreadableText((*names_)[size_t(page - 1)]);
      return;
    }
    draw_(context, std::move(photo), rect);
  }
  std::optional<std::string> lastPageError() const override { return error_; }

 private:
  PhotoCache::Loader load_;
  std::shared_ptr<const Names> names_;
  Draw draw_;
  std::optional<std::string> error_;
};

}  // namespace

PageDrawer::Factory PhotoPageProvider::threadDrawers() const {
  PhotoCache::Loader load = photoCache_ ? photoCache_->threadLoader() : PhotoCache::Loader();
  if (!load) return {};
  // The layout is read here, on the main thread, where the profile lives.
  PhotoPageDrawer::Draw draw = [layout = currentLayout()](gfx::GraphicsContext& context, gfx::Image photo,
                                                          gfx::Rect rect) {
    drawPhoto(context, std::move(photo), rect, layout);
  };
  // So are the photos' names: the cache belongs to the main thread.
  auto names = std::make_shared<PhotoPageDrawer::Names>();
  for (uint64_t index = 0; index < photoCache_->count(); ++index) names->push_back(photoCache_->nameOf(int32_t(index)));
  return [load = std::move(load), names = std::shared_ptr<const PhotoPageDrawer::Names>(std::move(names)),
          draw = std::move(draw)] { return std::make_unique<PhotoPageDrawer>(load, names, draw); };
}

}  // namespace quorlane

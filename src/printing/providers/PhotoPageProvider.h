#pragma once
// One photo per page: each photo is scaled to the profile's photo size (turned
// to match the photo's own orientation), kept inside the printable rectangle
// and placed at its top-left corner.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PageProvider.h"
#include "printing/providers/PhotoCache.h"

namespace quorlane {

class PhotoPageProvider : public PageProvider {
 public:
  PhotoPageProvider() = default;
  explicit PhotoPageProvider(std::shared_ptr<PhotoCache> cache) : photoCache_(std::move(cache)) {}

  const std::shared_ptr<PhotoCache>& photoCache() const { return photoCache_; }
  void setPhotoCache(std::shared_ptr<PhotoCache> cache) { photoCache_ = std::move(cache); }

  int32_t marginForPageSize(gfx::Size) override { return profileMargin(); }
  void start() override {}
  int64_t pageCountInRect(gfx::Rect rect) override;
  void preparePage(int64_t page, std::function<void()> completion) override;
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override;
  void finish() override {}
  // Drawers that load their photo themselves, when the cache can load on any
  // thread.
  PageDrawer::Factory threadDrawers() const override;
  // The photo of the page last prepared could not be loaded: the message names it.
  std::optional<std::string> preparedPageError() const override { return *preparedError_; }

  std::string icon() const override { return "print_source_icon_gallery"; }
  std::string contentType() const override { return contentTypeWithSubType("images"); }
  int32_t extraSection() const override { return kPhotoSection; }

 private:
  // How photos are laid out: the profile's photo size at the layout resolution.
  struct Layout {
    HXProfile::Size photoSize;
    float dpi = 0;
  };
  static Layout currentLayout();
  static void drawPhoto(gfx::GraphicsContext& context, gfx::Image photo, gfx::Rect rect, const Layout& layout);

  std::shared_ptr<PhotoCache> photoCache_;
  // Shared with a cache answer still on its way, which may outlive the provider.
  std::shared_ptr<gfx::Image> preparedPage_ = std::make_shared<gfx::Image>();
  std::shared_ptr<std::optional<std::string>> preparedError_ = std::make_shared<std::optional<std::string>>();
};

}  // namespace quorlane

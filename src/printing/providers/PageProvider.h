#pragma once
// What every printable content offers the print manager and the preview.
//
// Geometry is in printer pixels in a top-left-origin context; margins are in
// tenths of a millimetre. A rendering pass is start(), pageCountInRect(), any
// number of preparePage()/drawPreparedPageInRect() pairs, then finish();
// passes may repeat. Page numbers are 1-based; page 0 and pages past the end
// draw nothing. Everything runs on the main thread; a content that can also
// draw on other threads hands out drawers for them (threadDrawers()).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "printing/providers/PageDrawer.h"

namespace quorlane {

namespace gfx {
class GraphicsContext;
}
class HXPrinter;
class HXProfile;

class PageProvider {
 public:
  // Sections of the print settings screen a content adds.
  enum ExtraSection : int32_t { kNoSection = 0, kPhotoSection = 1, kTextSection = 2, kWebSection = 3 };

  virtual ~PageProvider() = default;

  // The margin the content wants on every side, for a page of `pageSize`.
  virtual int32_t marginForPageSize(gfx::Size pageSize) = 0;
  virtual void start() = 0;
  virtual int64_t pageCountInRect(gfx::Rect rect) = 0;
  // Makes page `page` ready and then calls `completion` once, at once or later.
  virtual void preparePage(int64_t page, std::function<void()> completion) = 0;
  // Draws the prepared page into `context` inside the printable rectangle.
  virtual void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) = 0;
  virtual void finish() = 0;

  // The bundle image shown for the content.
  virtual std::string icon() const = 0;
  virtual std::string contentType() const = 0;
  virtual int32_t extraSection() const = 0;
  // The PDF file behind the content, for printing it as it is.
  virtual std::optional<std::filesystem::path> pdfURL() const { return std::nullopt; }
  // Makes drawers of the pages of the content as started, for drawing pages
  // of a job on worker threads; empty for content that draws on the main
  // thread only.
  virtual PageDrawer::Factory threadDrawers() const { return {}; }
  // Why the page last prepared cannot be drawn as the user chose it (its
  // picture could not be read), or none. Such a page is never printed blank.
  virtual std::optional<std::string> preparedPageError() const { return std::nullopt; }

  // The data source, for analytics; set by whoever builds the provider.
  std::optional<std::string> contentSubType() const { return contentSubType_; }
  void setContentSubType(std::optional<std::string> subType) { contentSubType_ = std::move(subType); }

 protected:
  // `kind`, or "kind/subtype" when a subtype is set.
  std::string contentTypeWithSubType(const std::string& kind) const;
  // The selected printer's profile, or null.
  static std::shared_ptr<const HXProfile> selectedProfile();
  // The margin of the selected printer's profile; 0 without one.
  static int32_t profileMargin();
  // The resolution of the current printer; 0 without one.
  static int32_t currentResolution();
  // The resolution pages are laid out at: the current printer's, or 300 dpi
  // without one, as the print manager's page geometry assumes.
  static int32_t layoutResolution();

 private:
  std::optional<std::string> contentSubType_;
};

}  // namespace quorlane

#pragma once
// The page a web view shows, printed from images of the view: the document
// height is cut into page-high slices, and each slice is painted from
// snapshots taken while the view scrolls down it. The slice height follows
// from the printable rectangle and the profile's web zoom (0 fits the page
// width). Between start() and finish() the view's frame and scroll position
// belong to the provider; finish() puts both back. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/web/WebView.h"
#include "printing/providers/PageProvider.h"

namespace quorlane {

class WebPageProvider : public PageProvider {
 public:
  // Widest frame a snapshot is taken at, and the area it covers at most.
  static constexpr int kMaxContentWidth = 1480;
  static constexpr int kSnapshotArea = 80000;

  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  void setWebView(std::shared_ptr<web::WebView> webView) { webView_ = std::move(webView); }

  int32_t marginForPageSize(gfx::Size) override { return profileMargin(); }
  void start() override;
  int64_t pageCountInRect(gfx::Rect rect) override;
  void preparePage(int64_t page, std::function<void()> completion) override;
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override;
  void finish() override;

  std::string icon() const override { return "print_source_icon_web"; }
  std::string contentType() const override { return contentTypeWithSubType("html"); }
  int32_t extraSection() const override { return kWebSection; }

  int32_t getPageCount(web::WebView& webView, gfx::Rect targetRect);
  void copyPageImage(gfx::GraphicsContext& context, web::WebView& webView, int64_t page, gfx::Rect targetRect);
  static gfx::Image copySnapshot(web::WebView& webView) { return webView.snapshot(); }

 private:
  // The document's measures in web units, as the page reports them.
  static int64_t documentHeight(web::WebView& webView);
  static int64_t documentWidth(web::WebView& webView);
  // Web units per printer pixel for a printable rectangle `width` wide.
  static float unitsPerPixel(float viewWidth, float width);

  std::shared_ptr<web::WebView> webView_;
  ui::Rect initialFrame_;
  ui::Point initialPosition_;
  int64_t preparedPageNumber_ = 0;
};

}  // namespace quorlane

/*
 * Prints a web view's document by resizing, scrolling and snapshotting the view. start saves the
 * view's frame and scroll position and sizes it to the capped document width, with a height that
 * keeps a fixed snapshot area; finish puts both back, so drawing belongs between them. Each page
 * covers a band of document height equal to the rect height times the units per pixel, built from
 * overlapping horizontal strips and vertical scroll steps, with each snapshot clipped into place.
 */
#include "printing/providers/WebPageProvider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

// Snapshot strips: each is this wide, starts this far left of its offset, and
// the offsets lie this far apart, so neighbouring strips overlap.
constexpr float kStripWidth = 555;
constexpr float kStripLead = 185;
constexpr int kStripStep = 370;
constexpr double kStripFrameX = 100;

}  // namespace

int64_t WebPageProvider::documentHeight(web::WebView& webView) {
  return webView.evaluateScript("document.documentElement.scrollHeight").integer();
}

int64_t WebPageProvider::documentWidth(web::WebView& webView) {
  return webView.evaluateScript("document.documentElement.scrollWidth").integer();
}

// These are document units per target pixel: the inverse of a non-zero profile web zoom, else view
// width over rect width. A 1200-wide view drawn into 2400 pixels gives 0.5, and no profile counts
// as zero zoom.
float WebPageProvider::unitsPerPixel(float viewWidth, float width) {
  auto profile = selectedProfile();
  const float zoom = profile ? profile->webZoom() : 0;
  if (zoom != 0) return 1 / zoom;
  return width != 0 ? viewWidth / width : 0;
}

void WebPageProvider::start() {
  if (!webView_) return;
  initialFrame_ = webView_->frame();
  initialPosition_ = {double(webView_->evaluateScript("scrollX").integer()),
                      double(webView_->evaluateScript("scrollY").integer())};
  const int64_t width = std::min<int64_t>(documentWidth(*webView_), kMaxContentWidth);
  // Width times height stays near kSnapshotArea, and a document without width gets a zero-size
  // view.
  const int64_t height = width > 0 ? kSnapshotArea / width : 0;
  webView_->setFrame(ui::Rect{{0, 0}, {double(width), double(height)}});
}

void WebPageProvider::finish() {
  if (!webView_) return;
  webView_->setFrame(initialFrame_);
  webView_->evaluateScript(fmt::format("window.scrollTo({:f}, {:f});", initialPosition_.x, initialPosition_.y));
}

int64_t WebPageProvider::pageCountInRect(gfx::Rect rect) { return webView_ ? getPageCount(*webView_, rect) : 0; }

void WebPageProvider::preparePage(int64_t page, std::function<void()> completion) {
  preparedPageNumber_ = page;
  completion();
}

void WebPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  if (webView_) copyPageImage(context, *webView_, preparedPageNumber_, rect);
}

int32_t WebPageProvider::getPageCount(web::WebView& webView, gfx::Rect targetRect) {
  const float docH = float(documentHeight(webView));
  const float t = unitsPerPixel(float(webView.bounds().width()), float(targetRect.width()));
  const float ph = t * float(targetRect.height());
  // A view or rectangle without width gives pages of no height: no pages.
  if (docH <= 0 || !(ph > 0)) return 0;
  // The band never exceeds the document: 5000 units in 2000-unit bands gives ceil(2.5) = 3 pages,
  // while a band taller than the document gives 1.
  return int32_t(std::ceil(docH / std::min(docH, ph)));
}

void WebPageProvider::copyPageImage(gfx::GraphicsContext& context, web::WebView& webView, int64_t page,
                                    gfx::Rect targetRect) {
  const float x = float(targetRect.x());
  const float y = float(targetRect.y());
  const float docH = float(documentHeight(webView));
  const float vw = float(webView.bounds().width());
  const float vh = float(webView.bounds().height());
  const float t = unitsPerPixel(vw, float(targetRect.width()));
  const float ph = t * float(targetRect.height());
  const float step = std::min(docH, ph);
  // Page 2 with a 2000-unit band starts at 2000, and a page at or past the document's end draws
  // nothing.
  const float top = step * float(page - 1);
  if (page < 1 || top >= docH) return;
  gfx::ScopedGraphicsState pageState(context);
  context.clip(targetRect);
  if (vw <= 0 || !(t > 0)) return;

  const int topInt = int(top);
  const float rest = docH - top - vh;
  const float sw = kStripWidth / t;
  const float th = vh / t;
  const float tw = vw / t;
  // Each scroll step is one view height less one target pixel in document units, so consecutive
  // snapshots overlap: a view 800 tall with t = 0.5 steps 799.
  const float advance = vh - std::ceil(t);
  const ui::Size viewSize = webView.bounds().size;
  // For each strip offset o, the view's frame moves o to the left. Only a band kStripWidth view
  // units wide, starting kStripLead before o, is kept from each snapshot.
  for (int o = 0; float(o) < vw; o += kStripStep) {
    webView.setFrame(ui::Rect{{kStripFrameX - o, 0}, viewSize});
    if (!(ph > 0)) continue;
    int e = 0;
    do {
      const int pos = topInt + e;
      webView.evaluateScript(fmt::format("window.scrollTo(0, {});", pos));
      // Near the end the document cannot scroll that far and shows its last
      // view height.
      const float place = docH - float(pos) < vh ? rest : float(e);
      const float tileY = y + place / t;
      gfx::Image snapshot = copySnapshot(webView);
      if (!snapshot.isNull()) {
        gfx::ScopedGraphicsState tileState(context);
        context.clip(gfx::Rect(x + (float(o) - kStripLead) / t, tileY, sw, th));
        context.drawImage(snapshot, gfx::Rect(x, tileY, tw, th));
      }
      const int next = int(advance + float(e));
      // A view no taller than one printer pixel cannot advance.
      if (next <= e) break;
      e = next;
    } while (ph > float(e));
  }
}

}  // namespace quorlane

/*
 * Stores a progress and two tints. It paints the track over the whole rect, then the filled part
 * from the left edge, with its width scaled by the progress.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"

namespace quorlane::ui {

ProgressView::ProgressView(ProgressViewStyle) : View(Rect{0, 0, 150, 2}) {}

void ProgressView::setProgress(double progress, bool) {
  // NaN or infinity reads as 0, and other values are clamped: 1.7 draws a full bar and -0.2 an
  // empty one.
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
  setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& color) {
  progressTint_ = color;
  setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& color) {
  trackTint_ = color;
  setNeedsDisplay();
}

void ProgressView::draw(Painter& painter, const Rect& rect) {
  painter.fillRect(rect, trackTint_);
  painter.fillRect({rect.minX(), rect.minY(), rect.width() * progress_, rect.height()}, progressTintColor());
}

}  // namespace quorlane::ui

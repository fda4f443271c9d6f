/*
 * Chooses the image to show (the highlighted one while highlighted, if one is set), places it in
 * the bounds by content mode, and paints it there. Every setter asks for redisplay, user
 * interaction is turned off at construction, and displayText falls back to the image's name.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/Painter.h"

namespace quorlane::ui {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<const Image> image)
    : ImageView(Rect{{0, 0}, image ? image->size() : Size{}}) {
  image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

const Image* ImageView::shownImage() const {
  if (highlighted_ && highlightedImage_) return highlightedImage_.get();
  return image_.get();
}

// For a 100 by 50 image in a 200 by 200 box, aspect fit scales by min(2, 4) = 2 to 200 by 100 at y
// 50. Aspect fill scales by 4 to 400 by 200 at x -100, overflowing both sides.
Rect ImageView::imageRect(const Rect& b) const {
  const Image* image = shownImage();
  if (!image) return {};
  Size s = image->size();
  // Zero-sized images get an empty rect instead of dividing by zero.
  if (s.width <= 0 || s.height <= 0) return {};
  switch (contentMode()) {
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      double fx = b.width() / s.width, fy = b.height() / s.height;
      double f = contentMode() == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
      double w = s.width * f, h = s.height * f;
      return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    case ContentMode::Center: return {b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
    case ContentMode::Top: return {b.midX() - s.width / 2, b.minY(), s.width, s.height};
    case ContentMode::Bottom: return {b.midX() - s.width / 2, b.maxY() - s.height, s.width, s.height};
    case ContentMode::Left: return {b.minX(), b.midY() - s.height / 2, s.width, s.height};
    case ContentMode::Right: return {b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height};
    case ContentMode::TopLeft: return {b.minX(), b.minY(), s.width, s.height};
    // ScaleToFill and Redraw stretch the image over the whole bounds.
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: break;
  }
  return b;
}

Size ImageView::sizeThatFits(Size) const { return intrinsicContentSize(); }

Size ImageView::intrinsicContentSize() const {
  const Image* image = shownImage();
  // -1 by -1 when no image is shown.
  return image ? image->size() : Size{-1, -1};
}

void ImageView::draw(Painter& painter, const Rect& rect) {
  const Image* image = shownImage();
  if (!image) return;
  painter.drawImage(*image, imageRect(rect));
}

std::string ImageView::displayText() const {
  // The accessibility label wins; otherwise the name comes from the normal image, never the
  // highlighted one.
  if (!accessibilityLabel().empty()) return accessibilityLabel();
  return image_ ? image_->name() : std::string();
}

}  // namespace quorlane::ui

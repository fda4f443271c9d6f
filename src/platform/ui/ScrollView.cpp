/*
 * Scrolls by moving the bounds origin, which setContentOffset writes; setBounds reports each real
 * move to the delegate as a scroll. Offsets are held between a minimum set by the top and left
 * insets and a maximum set by content size, view size and the bottom and right insets. During a
 * drag, bounces_ may let the offset pass those limits, and on release springBack animates it back.
 * A pan gesture recognizer drives dragging through handlePan, while scrollBy, scrollRectToVisible
 * and setZoomScale move or resize the content from code.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace quorlane::ui {

namespace {
// Release speed (points per second) above which the content would glide on.
constexpr double kDecelerationThreshold = 100;
}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  // Content outside the visible bounds is not drawn.
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->addTarget([this](GestureRecognizer&) { handlePan(); });
  addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
    QLOG_WARN("ignoring a non-finite content size");
    return;
  }
  // A negative size is stored as 0.
  contentSize_ = {std::max(0.0, size.width), std::max(0.0, size.height)};
  // During a drag the offset is left where the finger put it, and the release clamps it.
  if (!dragging_) {
    Point c = clamped(contentOffset());
    if (c != contentOffset()) setContentOffset(c);
  }
  setNeedsDisplay();
}

void ScrollView::setContentOffset(Point offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
    QLOG_WARN("ignoring a non-finite content offset");
    return;
  }
  Rect b = bounds();
  setBounds({offset, b.size});
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (!animated) return setContentOffset(offset);
  // The completion holds only a weak reference, so a view destroyed during the 0.3 s animation
  // gets no end-of-animation callback.
  auto weak = std::weak_ptr<View>(shared());
  View::animateWithDuration(0.3, [&] { setContentOffset(offset); }, [weak](bool) {
    if (auto self = std::dynamic_pointer_cast<ScrollView>(weak.lock())) {
      self->notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*self); });
    }
  });
}

void ScrollView::setBounds(const Rect& bounds) {
  Point before = contentOffset();
  View::setBounds(bounds);
  // Only a real change of origin notifies, so resizing the view without moving its origin sends no
  // scrollViewDidScroll.
  if (contentOffset() != before) {
    contentOffsetDidChange();
    notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
  }
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  EdgeInsets old = contentInset_;
  contentInset_ = inset;
  Point offset = contentOffset();
  // This applies only until layoutSubviews has run once. For example, with an old top inset of 0
  // and a new one of 64, an offset y of 0 becomes -64, so the content starts just below the inset.
  if (!laidOut_) {
    // Before the first layout the content starts at the inset's edge.
    if (offset.y == -old.top) offset.y = -inset.top;
    if (offset.x == -old.left) offset.x = -inset.left;
  }
  // During a drag the offset is not clamped, so an overshoot made by the finger survives until
  // release.
  if (!dragging_) offset = clamped(offset);
  if (offset != contentOffset()) setContentOffset(offset);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Rect visible = bounds();
  Point offset = visible.origin;
  // Each axis moves just enough: a rect below the view lines up its bottom with the bottom edge,
  // and one above lines up its top. With a visible y of 0 to 500 and a rect at y 600 to 650, the
  // offset y becomes 150.
  if (rect.minY() < visible.minY()) offset.y = rect.minY();
  else if (rect.maxY() > visible.maxY()) offset.y = rect.maxY() - visible.height();
  if (rect.minX() < visible.minX()) offset.x = rect.minX();
  else if (rect.maxX() > visible.maxX()) offset.x = rect.maxX() - visible.width();
  setContentOffset(clamped(offset), animated);
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  // The pan recognizer is switched off as well, so no drag starts; scrollBy checks scrollEnabled_
  // by itself.
  pan_->setEnabled(enabled);
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Size s = bounds().size;
  Point min = minimumContentOffset();
  // With a content height of 1000, a view height of 400 and a bottom inset of 20, the maximum is
  // 620. Content shorter than the view gives the minimum, so the range collapses and nothing
  // scrolls.
  return {std::max(contentSize_.width - s.width + contentInset_.right, min.x),
          std::max(contentSize_.height - s.height + contentInset_.bottom, min.y)};
}

Point ScrollView::clamped(Point offset) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  // std::clamp needs min no greater than max, which maximumContentOffset ensures by taking the
  // larger of the two.
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

bool ScrollView::canScrollVertically() const {
  // The always-bounce flags allow dragging on an axis even when the content fits.
  return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

bool ScrollView::canScrollHorizontally() const {
  return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

void ScrollView::scrollBy(double dx, double dy) {
  if (!scrollEnabled_) return;
  // Keeps the view alive while the delegate calls run.
  auto keep = shared();
  Point o = contentOffset();
  Point wanted{o.x + dx, o.y + dy};
  Point reached = clamped(wanted);
  setContentOffset(reached);
  // The delegate learns both the step it asked for and the part the clamp refused: with 10 points
  // left at the bottom, a step of dy 30 reports a remainder of (0, 20).
  notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidStep(*this, {dx, dy}, wanted - reached); });
}

void ScrollView::handlePan() {
  auto keep = shared();
  switch (pan_->state()) {
    case GestureRecognizerState::Began:
      dragging_ = true;
      // Translation is measured from the start of the gesture, so each Changed step sets the
      // offset from this start offset rather than adding to the previous one.
      dragStartOffset_ = contentOffset();
      notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
      [[fallthrough]];
    case GestureRecognizerState::Changed: {
      Point t = pan_->translationInView(nullptr);
      Point o = dragStartOffset_;
      // An axis that cannot scroll ignores the finger's motion along it.
      if (canScrollHorizontally()) o.x -= t.x;
      if (canScrollVertically()) o.y -= t.y;
      // Without bouncing, the drag stops at the edges; with bouncing, the offset follows the
      // finger past them.
      if (!bounces_) o = clamped(o);
      setContentOffset(o);
      break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: {
      Point v = pan_->velocityInView(nullptr);
      // Only an ended gesture may glide, never a cancelled one. The speed counts only the axes
      // that can scroll: a velocity of (0, 150) on a view that scrolls only vertically gives 150,
      // which is above 100.
      bool decelerate = pan_->state() == GestureRecognizerState::Ended &&
                        std::hypot(canScrollHorizontally() ? v.x : 0, canScrollVertically() ? v.y : 0) >
                            kDecelerationThreshold;
      // Cleared before the delegate is told, so content-size or inset changes it makes are clamped
      // at once.
      dragging_ = false;
      notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, decelerate); });
      if (decelerate) notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
      // The delegate may have changed the insets that hold the content.
      springBack();
      // The start and end of deceleration are both reported within this call, around springBack.
      if (decelerate) notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
      break;
    }
    default: break;
  }
}

void ScrollView::springBack() {
  Point target = clamped(contentOffset());
  // Animates only when the offset is outside the limits; an offset y of -40 with a minimum of 0
  // animates back to 0.
  if (target != contentOffset()) setContentOffset(target, true);
}

void ScrollView::setZoomScale(double scale) { setZoomScale(scale, false); }

void ScrollView::setZoomScale(double scale, bool animated) {
  if (!std::isfinite(scale) || scale <= 0) {
    QLOG_WARN("ignoring zoom scale {}", scale);
    return;
  }
  // When the limits are crossed, the upper bound is raised to the minimum, so the clamp always
  // receives a valid range.
  scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  View* zoomView = nullptr;
  notifyDelegate([&](ScrollViewDelegate& d) { zoomView = d.viewForZoomingInScrollView(*this); });
  // The scale is stored even when the delegate offers no view to zoom.
  zoomScale_ = scale;
  if (!zoomView) return;
  notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillBeginZooming(*this, zoomView); });
  auto apply = [&] {
    zoomView->setTransform(AffineTransform::scale(scale, scale));
    Rect f = zoomView->frame();
    // After scaling, the frame is moved back to the origin so the content starts at the top left,
    // and its scaled size then becomes the content size.
    zoomView->setFrame({0, 0, f.width(), f.height()});
  };
  if (animated) View::animateWithDuration(0.3, apply);
  else apply();
  setContentSize(zoomView->frame().size);
  notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidZoom(*this); });
  notifyDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndZooming(*this, zoomView, scale); });
}

void ScrollView::layoutSubviews() {
  View::layoutSubviews();
  // From now on, setContentInset no longer moves an offset that sits at the inset's edge.
  laidOut_ = true;
}

}  // namespace quorlane::ui

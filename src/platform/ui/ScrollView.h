#pragma once
// A view whose bounds origin moves over a larger content. A drag moves the
// content with the finger and may pull it past either end while the finger
// is down; on release it springs back into the range the insets allow.

#include <memory>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

class PanGestureRecognizer;

class ScrollView : public View {
 public:
  explicit ScrollView(const Rect& frame = {});
  ~ScrollView() override;
  const char* className() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  double contentHeight() const { return contentSize_.height; }
  // The content size becomes the view's width by `height`.
  void setContentHeight(double height) { setContentSize({width(), height}); }
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);
  void setContentOffset(Point offset, bool animated);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  // Moves the content so `rect` (content coordinates) is visible.
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool automaticallyAdjustsScrollIndicatorInsets() const { return adjustsIndicatorInsets_; }
  void setAutomaticallyAdjustsScrollIndicatorInsets(bool adjusts) { adjustsIndicatorInsets_ = adjusts; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return false; }
  bool isTracking() const { return dragging_; }

  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale);
  void setZoomScale(double scale, bool animated);
  bool isZooming() const { return false; }

  std::weak_ptr<ScrollViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }

  // The offsets the content rests between (without overscroll).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Moves the content by a wheel or trackpad step, within the resting range,
  // and tells the delegate how much of the step the ends held back.
  void scrollBy(double dx, double dy);

  void setBounds(const Rect& bounds) override;

 protected:
  // Subclasses hear offset changes before the delegate.
  virtual void contentOffsetDidChange() {}
  void layoutSubviews() override;
  // Calls `call` on the delegate if there is one.
  template <class F>
  void notifyDelegate(F call) {
    if (auto d = delegate_.lock()) call(*d);
  }

 private:
  void handlePan();
  Point clamped(Point offset) const;
  bool canScrollVertically() const;
  bool canScrollHorizontally() const;
  void springBack();

  Size contentSize_;
  EdgeInsets contentInset_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  Point dragStartOffset_;
  bool dragging_ = false;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool adjustsIndicatorInsets_ = true;
  bool laidOut_ = false;
  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  double zoomScale_ = 1;
};

}  // namespace quorlane::ui

#pragma once
// What a scroll view tells its delegate. Every call is optional.

#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class ScrollView;
class View;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  // A wheel notch asked to move the content by `step`, which ends at once:
  // there is no drag to end. `heldBack` is the part of the step the ends of
  // the content held back: the user pushed against that end.
  virtual void scrollViewDidStep(ScrollView&, Point /*step*/, Point /*heldBack*/) {}
  // The view that zooms; none means the scroll view does not zoom.
  virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

}  // namespace quorlane::ui

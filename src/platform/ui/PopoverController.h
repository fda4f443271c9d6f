#pragma once
// A tablet's floating panel with a controller's view, pointing at a
// rectangle; a tap outside the panel closes it and tells the delegate.

#include <memory>

#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class PopoverController;
class View;
class ViewController;

class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
  virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
 public:
  explicit PopoverController(std::shared_ptr<ViewController> content);
  ~PopoverController();
  static constexpr Size kDefaultContentSize{320, 480};

  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  Size popoverContentSize() const { return contentSize_; }
  void setPopoverContentSize(Size size) { contentSize_ = size; }
  void setDelegate(std::weak_ptr<PopoverControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isPopoverVisible() const { return overlay_ != nullptr; }

  // `rect` in `view`'s coordinates; the arrow directions are not drawn.
  void presentPopoverFromRect(const Rect& rect, View* view, unsigned arrowDirections, bool animated);
  void dismissPopoverAnimated(bool animated);

 private:
  friend class PopoverOverlay;
  void tappedOutside();
  // Puts the panel next to its anchor within the window, as it is now: a
  // turned tablet moves the anchor and changes the window's size.
  void placePanel();
  std::shared_ptr<ViewController> content_;
  std::weak_ptr<PopoverControllerDelegate> delegate_;
  Size contentSize_ = kDefaultContentSize;
  std::shared_ptr<View> overlay_;
  std::shared_ptr<View> panel_;
  // What the popover points at: a rectangle of a view (of the window when
  // the view is gone).
  std::weak_ptr<View> anchorView_;
  Rect anchorRect_;
};

}  // namespace quorlane::ui

/*
 * Shows a view controller's view in a white rounded panel on a full-window overlay added to the
 * key window. The overlay holds the controller only weakly, re-places the panel on each layout and
 * reports taps on itself, which dismiss unless the delegate refuses. A set overlay_ is what marks
 * the popover as shown.
 */
#include "platform/ui/PopoverController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {

namespace {
constexpr double kMargin = 8;
}  // namespace

// Covers the window; a tap that lands on it (not on the panel) closes the popover.
class PopoverOverlay : public View {
 public:
  PopoverOverlay(const Rect& frame, std::weak_ptr<PopoverController> owner) : View(frame), owner_(std::move(owner)) {}
  const char* className() const override { return "PopoverOverlay"; }
  void touchesEnded(const Touch& touch) override {
    // Touches that end on the panel or its content belong to another view and are ignored.
    if (touch.view.lock().get() != this) return;
    if (auto owner = owner_.lock()) owner->tappedOutside();
  }
  void layoutSubviews() override {
    View::layoutSubviews();
    if (auto owner = owner_.lock()) owner->placePanel();
  }

 private:
  std::weak_ptr<PopoverController> owner_;
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController() {
  if (overlay_) overlay_->removeFromSuperview();
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View* view, unsigned, bool animated) {
  Window* window = Application::shared().keyWindow();
  if (!window || !content_) {
    QLOG_WARN("a popover needs a window and a content controller");
    return;
  }
  if (overlay_) dismissPopoverAnimated(false);
  // Only a weak reference is kept, so a vanished anchor makes placePanel treat the rect as window
  // coordinates.
  anchorView_ = view ? view->shared() : nullptr;
  anchorRect_ = rect;
  overlay_ = std::make_shared<PopoverOverlay>(window->bounds(), weak_from_this());
  overlay_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  auto panel = std::make_shared<View>(Rect{});
  panel_ = panel;
  panel->setBackgroundColor(Color::whiteColor());
  panel->layer().setCornerRadius(10);
  panel->layer().setShadowOpacity(0.3);
  panel->layer().setShadowRadius(8);
  panel->layer().setShadowOffset({0, 2});
  // Run before the content view takes panel->bounds(), which stay empty until the panel has a
  // frame.
  placePanel();
  auto& contentView = content_->view();
  contentView->setFrame(panel->bounds());
  contentView->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  contentView->layer().setCornerRadius(10);
  contentView->setClipsToBounds(true);
  panel->addSubview(contentView);
  overlay_->addSubview(panel);
  content_->viewWillAppear(animated);
  window->addOverlay(overlay_);
  content_->viewDidAppear(animated);
}

void PopoverController::placePanel() {
  if (!overlay_ || !panel_) return;
  Rect wb = overlay_->bounds();
  auto view = anchorView_.lock();
  Rect anchor = view && view->window() ? view->convertRectToView(anchorRect_, nullptr) : anchorRect_;
  Size s{std::min(contentSize_.width, wb.width() - 2 * kMargin), std::min(contentSize_.height, wb.height() - 2 * kMargin)};
  // Centred on the anchor but kept 8 points inside the window: in a 768-wide window a 320-wide
  // panel anchored at x 700 gets clamp(540, 8, 440) = 440.
  double x = std::clamp(anchor.midX() - s.width / 2, kMargin, wb.width() - s.width - kMargin);
  double below = anchor.maxY() + kMargin;
  // Below the anchor when it fits, otherwise above it, but never above the top margin.
  double y = below + s.height <= wb.height() - kMargin ? below : std::max(kMargin, anchor.minY() - kMargin - s.height);
  panel_->setFrame({x, y, s.width, s.height});
}

void PopoverController::dismissPopoverAnimated(bool animated) {
  if (!overlay_) return;
  // Keeps the controller alive while the content's callbacks run, as they may drop the last
  // outside owner.
  auto keep = shared_from_this();
  content_->viewWillDisappear(animated);
  // Moved out first so isPopoverVisible() is already false in viewDidDisappear.
  auto overlay = std::move(overlay_);
  panel_.reset();
  if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
  overlay->removeFromSuperview();
  content_->viewDidDisappear(animated);
}

void PopoverController::tappedOutside() {
  auto keep = shared_from_this();
  auto delegate = delegate_.lock();
  // The delegate may keep the popover open; it hears of the dismissal only after it happened.
  if (delegate && !delegate->popoverControllerShouldDismissPopover(*this)) return;
  dismissPopoverAnimated(true);
  if (delegate) delegate->popoverControllerDidDismissPopover(*this);
}

}  // namespace quorlane::ui

/*
 * Acts as the root of the view tree and the hub for input. It keeps screens below any overlays,
 * holds the first responder weakly for key input, and routes one touch at a time through hit
 * testing, gesture recognisers and the view under the finger. sendTouch opens a touch on Began and
 * deliver carries every phase. A recogniser that succeeds, or a view that leaves the tree, cancels
 * the view's side through cancelViewTouch. Scroll and zoom input skip the touch path and go to the
 * nearest willing scroll view under the point.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace quorlane::ui {

Window::Window(const Rect& frame) : View(frame) { setBackgroundColor(Color::blackColor()); }

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // Setting the same controller again does nothing, so its view is not removed and reinserted.
  if (rootViewController_ == controller) return;
  // Only a loaded view is removed, because calling view() on an unloaded controller would load a
  // view just to throw it away.
  if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
  rootViewController_ = std::move(controller);
  if (!rootViewController_) return;
  // view() loads the controller's view if it is not loaded yet. The view then fills the window and
  // follows its size.
  auto view = rootViewController_->view();
  view->setFrame(bounds());
  view->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  insertContentView(view, nullptr);
  // The root screen goes behind every other subview, including content views inserted earlier.
  sendSubviewToBack(view.get());
  // Appearance is sent only once the window is key; before that, makeKeyAndVisible sends it.
  if (key_) {
    rootViewController_->viewWillAppear(false);
    rootViewController_->viewDidAppear(false);
  }
}

void Window::makeKeyAndVisible() {
  bool wasKey = key_;
  key_ = true;
  markDirty();
  // Only the first call sends the root's appearance calls; later calls just mark the window dirty.
  if (!wasKey && rootViewController_) {
    rootViewController_->viewWillAppear(false);
    rootViewController_->viewDidAppear(false);
  }
}

ViewController* Window::topMostController() const {
  ViewController* top = rootViewController_.get();
  while (top && top->presentedViewController()) top = top->presentedViewController().get();
  return top;
}

void Window::setWindowSafeAreaInsets(const EdgeInsets& insets) {
  safeArea_ = insets;
  setNeedsLayout();
  // Direct subviews are marked too, so they lay out again on the next pass; deeper views are not
  // marked here.
  for (auto& sub : subviews()) sub->setNeedsLayout();
}

void Window::insertContentView(const std::shared_ptr<View>& view, const View* above) {
  // Drops overlays that are gone or no longer in this window, so they stop bounding where screens
  // go.
  std::erase_if(overlays_, [&](auto& weak) {
    auto o = weak.lock();
    return !o || o->superview() != this;
  });
  auto& subs = subviews();
  // The insert point starts at the end and moves to the first live overlay. With subviews [A, B,
  // O1, O2], the index becomes 2.
  size_t index = subs.size();
  for (size_t i = 0; i < subs.size(); ++i) {
    bool overlay = std::any_of(overlays_.begin(), overlays_.end(), [&](auto& w) { return w.lock() == subs[i]; });
    if (overlay) {
      index = i;
      break;
    }
  }
  // With `above` set, the point moves to just after that view but never past the first overlay. In
  // the example, above=A gives min(2, 1) = 1.
  for (size_t i = 0; i < subs.size() && above; ++i) {
    if (subs[i].get() == above) index = std::min(index, i + 1);
  }
  insertSubview(view, index);
}

void Window::addOverlay(const std::shared_ptr<View>& overlay) {
  // Each overlay is appended on top of everything, including earlier overlays.
  overlays_.push_back(overlay);
  addSubview(overlay);
}

// MARK: first responder

Responder* Window::firstResponder() const { return firstResponder_.expired() ? nullptr : firstResponderRaw_; }

// Returns false only when the current responder refuses to resign. `responder` is dereferenced, so
// it must not be null.
bool Window::makeFirstResponder(Responder* responder) {
  Responder* current = firstResponder();
  if (current == responder) return true;
  if (current) {
    if (!current->canResignFirstResponder()) return false;
    forceResignFirstResponder();
  }
  // The weak pointer tells whether the responder is still alive; the raw pointer is what
  // firstResponder returns while it is.
  firstResponder_ = responder->weak_from_this();
  firstResponderRaw_ = responder;
  responder->didBecomeFirstResponder();
  return true;
}

void Window::forceResignFirstResponder() {
  Responder* current = firstResponder();
  // The strong reference keeps the responder alive through didResignFirstResponder, even if that
  // call drops its last other owner.
  auto keep = firstResponder_.lock();
  firstResponder_.reset();
  firstResponderRaw_ = nullptr;
  if (current) current->didResignFirstResponder();
}

void Window::sendText(const std::string& text) {
  if (Responder* r = firstResponder()) r->insertText(text);
}

void Window::sendBackspace() {
  if (Responder* r = firstResponder()) r->deleteBackward();
}

void Window::sendReturn() {
  if (Responder* r = firstResponder()) r->insertNewline();
}

// MARK: touches

void Window::sendTouch(TouchPhase phase, Point location) {
  // Keeps the window alive while recognisers and views act on the touch.
  auto keep = shared();
  if (phase == TouchPhase::Began) {
    // A new touch while one is tracked cancels the old one first, at its last location.
    if (touch_) sendTouch(TouchPhase::Cancelled, touch_->touch.windowLocation);
    layoutTree();
    // Hit testing runs after layout, so it sees current frames. A touch that hits nothing is not
    // tracked, and its later phases are dropped.
    auto hit = hitTest(location);
    if (!hit) return;
    auto now = Clock::current().now();
    Point d = location - lastTapLocation_;
    // A tap is a repeat when it starts within the multiple-tap interval of the last ended touch
    // and within twice the allowed movement of where that touch ended. Each repeat raises the
    // count, so a double tap reaches 2.
    bool repeat = now - lastTapTime_ <= std::chrono::duration_cast<Clock::Duration>(
                                            std::chrono::duration<double>(TapGestureRecognizer::kMultipleTapInterval)) &&
                  std::hypot(d.x, d.y) < 2 * TapGestureRecognizer::kAllowableMovement;
    tapCount_ = repeat ? tapCount_ + 1 : 1;
    TouchState state;
    state.touch = {TouchPhase::Began, location, location, tapCount_, now, hit};
    state.view = hit;
    // Recognisers are gathered from the hit view up through its ancestors, nearest first, and stay
    // fixed for the whole touch.
    for (View* v = hit.get(); v; v = v->superview()) {
      for (auto& g : v->gestureRecognizers()) {
        if (g->wantsTouch(state.touch)) state.recognizers.push_back(g);
      }
    }
    touch_ = std::move(state);
  } else if (!touch_) {
    return;
  }
  deliver(phase, location);
}

void Window::deliver(TouchPhase phase, Point location) {
  Touch& touch = touch_->touch;
  // On Began the previous location equals the current one, so the first movement is zero.
  touch.previousWindowLocation = phase == TouchPhase::Began ? location : touch.windowLocation;
  touch.windowLocation = location;
  touch.phase = phase;
  touch.timestamp = Clock::current().now();
  // Copies are used because a recogniser can end or replace touch_ while it runs.
  Touch copy = touch;
  auto recognizers = touch_->recognizers;
  auto view = touch_->view;
  for (auto& g : recognizers) {
    switch (phase) {
      case TouchPhase::Began: g->touchesBegan(copy); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: g->touchesMoved(copy); break;
      case TouchPhase::Ended: g->touchesEnded(copy); break;
      case TouchPhase::Cancelled: g->touchesCancelled(copy); break;
    }
    if (!touch_) return;  // the touch was dropped while the recogniser acted
  }
  // Once a recogniser has taken the touch, or the view has left the tree, the view hears no
  // further phases.
  if (!touch_->viewCancelled) {
    switch (phase) {
      case TouchPhase::Began: view->touchesBegan(copy); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: view->touchesMoved(copy); break;
      case TouchPhase::Ended: view->touchesEnded(copy); break;
      case TouchPhase::Cancelled: view->touchesCancelled(copy); break;
    }
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    if (phase == TouchPhase::Ended) {
      // Only an ended touch becomes the reference for repeat taps; a cancelled one does not.
      lastTapTime_ = copy.timestamp;
      lastTapLocation_ = location;
    }
    // Cleared before the recognisers hear the end, so isTracking is already false during their
    // touchSequenceEnded calls.
    touch_.reset();
    for (auto& g : recognizers) g->touchSequenceEnded();
  }
}

void Window::recognizerDidRecognize(GestureRecognizer*) { cancelViewTouch(); }

void Window::cancelViewTouch() {
  // Sends the view at most one cancel per touch.
  if (!touch_ || touch_->viewCancelled) return;
  touch_->viewCancelled = true;
  Touch copy = touch_->touch;
  copy.phase = TouchPhase::Cancelled;
  auto view = touch_->view;
  view->touchesCancelled(copy);
}

void Window::viewWillLeave(View* leaving) {
  if (touch_ && touch_->view->isDescendantOfView(leaving)) {
    // The finger stays down, but nothing under it may act on the lift.
    cancelViewTouch();
  }
  // Only a first responder that is a View can sit inside the leaving subtree; other responders
  // keep their focus.
  if (auto* responder = dynamic_cast<View*>(firstResponder()); responder && responder->isDescendantOfView(leaving)) {
    forceResignFirstResponder();
  }
}

// Walks up from the hit view to the first scroll view that can act. For zooming, that is one whose
// maximum zoom is above its minimum; for scrolling, one with scrolling enabled. Scroll views that
// cannot act pass the input outward.
ScrollView* Window::scrollViewAt(Point location, bool zooming) {
  layoutTree();
  auto hit = hitTest(location);
  for (View* v = hit.get(); v; v = v->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    if (!scroll) continue;
    if (zooming ? scroll->maximumZoomScale() > scroll->minimumZoomScale() : scroll->isScrollEnabled()) return scroll;
  }
  return nullptr;
}

void Window::sendScroll(Point location, double dx, double dy) {
  if (ScrollView* scroll = scrollViewAt(location, false)) scroll->scrollBy(dx, dy);
}

void Window::sendZoom(Point location, double factor) {
  // The factor multiplies the current scale, so a factor of 1.1 at scale 2 asks for 2.2.
  if (ScrollView* scroll = scrollViewAt(location, true)) scroll->setZoomScale(scroll->zoomScale() * factor);
}

}  // namespace quorlane::ui

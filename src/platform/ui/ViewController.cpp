/*
 * Runs a screen controller: it builds its root view on first use, keeps parent and child
 * controllers, and presents and dismisses other controllers modally. presented_ and presenting_
 * link controllers into a chain, and beingPresented_ and beingDismissed_ mark a transition that is
 * still running. presentViewController links the controllers, inserts the view into the window and
 * animates it. finishPresentation then runs the appearance callbacks from the animation's
 * completion. dismissViewControllerAnimated animates the view out, and finishDismissal unlinks the
 * chain from the top down. Alert controllers skip the chain and use their own overlay.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {

namespace {
// The form sheet of the tablet, centred in the window.
constexpr Size kFormSheetSize{540, 620};
}  // namespace

ViewController::ViewController() = default;

// Clears the back pointers held by the view, the children and the presented controller, so none of
// them is left pointing at a destroyed controller.
ViewController::~ViewController() {
  // Observers that lock a screen on a worker must never drop its last reference there.
  requireMainThread("a screen");
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
  for (auto& child : children_) child->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view() {
  // loading_ stops a nested call from loadView or setView from loading again; such a call gets the
  // view as it is so far, which may be null. If loadView sets no view, a plain view the size of
  // the screen is used.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    if (!view_) setView(std::make_shared<View>(Device::current().screenBounds()));
    loading_ = false;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  // Drops the old view's link only if it still names this controller, so a view that another
  // controller has since claimed keeps its owner.
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->viewController_ = this;
}

void ViewController::loadView() {
  auto view = std::make_shared<View>(Device::current().screenBounds());
  view->setBackgroundColor(Color::whiteColor());
  setView(std::move(view));
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
  // Phones accept portrait only; other idioms accept any known orientation.
  if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Phone) {
    return orientation == InterfaceOrientation::Portrait;
  }
  return orientation != InterfaceOrientation::Unknown;
}

InterfaceOrientation ViewController::interfaceOrientation() const { return Device::current().statusBarOrientation(); }

// MARK: children

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  // Null, self and an existing child are ignored. A child of another controller is first removed
  // from it. didMoveToParentViewController is not called here.
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  if (child->parent_) child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
  ViewController* parent = parent_;
  if (!parent) return;
  // Holds a reference so that erasing this controller from the parent's list cannot destroy it in
  // the middle of this call.
  auto keep = shared();
  auto& siblings = parent->children_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; }),
                 siblings.end());
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

// MARK: presentation

ViewController* ViewController::presentationRoot() {
  // Children present from the controller that holds them.
  ViewController* root = this;
  while (root->parent_) root = root->parent_;
  return root;
}

bool ViewController::isTransitioning() const {
  // Walks down toward the presenters and up through everything presented; a flag on any of them
  // means a transition is still running.
  for (const ViewController* c = this; c; c = c->presenting_) {
    if (c->beingPresented_ || c->beingDismissed_) return true;
  }
  for (const ViewController* c = presented_.get(); c; c = c->presented_.get()) {
    if (c->beingPresented_ || c->beingDismissed_) return true;
  }
  return false;
}

Rect ViewController::presentedFrame(const ViewController& presented) const {
  Window* w = window();
  Rect bounds = w ? w->bounds() : Device::current().screenBounds();
  if (presented.presentationStyle_ == ModalPresentationStyle::FormSheet &&
      Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
    // Example: a 1024x768 window gives the 540x620 sheet an origin of (242, 74).
    return {bounds.midX() - kFormSheetSize.width / 2, bounds.midY() - kFormSheetSize.height / 2,
            kFormSheetSize.width, kFormSheetSize.height};
  }
  return bounds;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  if (auto* alert = dynamic_cast<AlertController*>(controller.get())) {
    // Alerts go to the overlay above every screen.
    alert->show(std::move(completion));
    return;
  }
  ViewController* from = presentationRoot();
  Window* w = from->window();
  auto refuse = [&](const char* why) {
    QLOG_WARN("refusing to present a controller: {}", why);
    if (completion) completion();
  };
  // Each refusal still runs completion, so the caller's continuation always happens.
  if (!controller) return refuse("no controller");
  if (!w) return refuse("the presenting controller is not in a window");
  if (from->presented_) return refuse("already presenting");
  if (from->isTransitioning()) return refuse("a transition is running");
  if (controller->presenting_ || controller->parent_) return refuse("the controller is already shown");

  from->presented_ = controller;
  controller->presenting_ = from;
  controller->beingPresented_ = true;
  // view() runs after the links are set, so the presented controller's loadView and viewDidLoad
  // already see its presenter.
  auto view = controller->view();
  Rect target = from->presentedFrame(*controller);
  view->setFrame(target);
  if (controller->presentationStyle_ != ModalPresentationStyle::FormSheet) {
    // Only full-screen styles stretch with the window; a form sheet keeps its fixed size.
    view->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  }
  // Presented screens stack above the presenting one, below any alert.
  w->insertContentView(view, from->view_.get());
  controller->viewWillAppear(animated);
  from->viewWillDisappear(animated);
  auto self = from->shared();
  if (animated) {
    // The view first moves straight to one window height below the target, then slides up to the
    // target inside the animation block.
    view->applyFrame(target.offsetBy(0, w->bounds().height()));
    View::animateWithDuration(kTransitionDuration, [&] { view->setFrame(target); },
                              [self, controller, completion](bool) { self->finishPresentation(controller, completion); });
  } else {
    // Even without animation, the finish goes through a zero-length animation, so completion runs
    // later on the Clock, as it does on the animated path.
    View::animateWithDuration(0, {}, [self, controller, completion](bool) {
      self->finishPresentation(controller, completion);
    });
  }
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented,
                                        std::function<void()> completion) {
  presented->beingPresented_ = false;
  // If another dismissal has already replaced the link, only the flag is cleared, and no
  // appearance callbacks run.
  if (presented_ == presented) {
    presented->viewDidAppear(true);
    viewDidDisappear(true);
    // A full-screen presentation hides what is below it.
    if (presented->presentationStyle_ != ModalPresentationStyle::FormSheet && view_ && view_->superview()) {
      view_->setHidden(true);
    }
  }
  if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  if (auto* alert = dynamic_cast<AlertController*>(this); alert && alert->isShown()) {
    alert->dismissAlert();
    if (completion) completion();
    return;
  }
  // A controller that presents nothing closes itself; children act for the
  // controller that holds them.
  ViewController* root = presentationRoot();
  // The root closes what it presents; if it presents nothing, its presenter closes the root
  // itself.
  ViewController* from = root->presented_ ? root : root->presenting_;
  if (!from || !from->presented_) {
    if (completion) completion();
    return;
  }
  if (from->isTransitioning()) {
    // Wait for the running transition, then close.
    auto self = from->shared();
    auto keepCompletion = std::move(completion);
    // Tries again every 50 ms on the main run loop until the running transition ends.
    RunLoop::main().schedule(std::chrono::milliseconds(50), [self, animated, keepCompletion] {
      self->dismissViewControllerAnimated(animated, keepCompletion);
    });
    return;
  }
  auto presented = from->presented_;
  // Everything presented above goes too.
  for (auto* c = presented.get(); c; c = c->presented_.get()) c->beingDismissed_ = true;
  // Shows again the view that a full-screen presentation hid.
  if (from->view_) from->view_->setHidden(false);
  presented->viewWillDisappear(animated);
  from->viewWillAppear(animated);
  auto self = from->shared();
  auto view = presented->view();
  if (animated) {
    // Slides down by the window height, or by the view's own height when the view is in no window.
    Rect gone = view->frame().offsetBy(0, view->window() ? view->window()->bounds().height() : view->height());
    View::animateWithDuration(kTransitionDuration, [&] { view->setFrame(gone); },
                              [self, presented, completion](bool) { self->finishDismissal(presented, completion); });
  } else {
    View::animateWithDuration(0, {}, [self, presented, completion](bool) { self->finishDismissal(presented, completion); });
  }
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presented,
                                     std::function<void()> completion) {
  std::vector<std::shared_ptr<ViewController>> chain;
  // The vector's shared pointers keep every controller alive while presented_.reset() drops the
  // chain's own references.
  for (auto c = presented; c; c = c->presented_) chain.push_back(c);
  // Works from the topmost controller down, so each view is removed and each link reset above its
  // presenter first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto& c = *it;
    if (c->view_) c->view_->removeFromSuperview();
    c->beingDismissed_ = false;
    if (c->presenting_) c->presenting_->presented_.reset();
    c->presenting_ = nullptr;
  }
  // Only the directly presented controller and this controller get the disappear and appear
  // callbacks.
  presented->viewDidDisappear(true);
  viewDidAppear(true);
  if (completion) completion();
}

// MARK: responder chain and navigation

NavigationController* ViewController::navigationController() const {
  // Starts at the parent, so a navigation controller never returns itself.
  for (ViewController* c = parent_; c; c = c->parent_) {
    if (auto* nav = dynamic_cast<NavigationController*>(c)) return nav;
  }
  return nullptr;
}

NavigationItem& ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_unique<NavigationItem>();
  return *navigationItem_;
}

Responder* ViewController::nextResponder() const {
  // Goes to the superview while the view is attached, otherwise to the presenter.
  if (view_ && view_->superview()) return view_->superview();
  return presenting_;
}

Window* ViewController::window() const {
  if (view_) {
    if (Window* w = view_->window()) return w;
  }
  // Falls back to the key window when the view is not in a window.
  return Application::shared().keyWindow();
}

Window* ViewController::responderWindow() const { return window(); }

}  // namespace quorlane::ui

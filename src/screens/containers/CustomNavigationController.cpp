/*
 * Keeps a stack of screens whose views sit in the container under the title bar, sliding the new
 * view in from the right on a push and the old one out to the right on a pop. Pushes and pops
 * change stack_ at once and finish their view work in animation completions, so a later call
 * always starts from the stack the user sees. slides_ counts overlapping slides, and only the last
 * one to end removes the views below the top. laidOutFor_ lets a screen that comes back learn of a
 * turn it missed, and comingBack_ stops a Back from closing a screen still sliding in.
 */
#include "screens/containers/CustomNavigationController.h"

#include <algorithm>

#include "core/ModalPresenter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "screens/containers/CustomNavigationChild.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/ModalViewController.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/NavbarBackGraphicButton.h"

namespace quorlane {

namespace {
// Left edge of the title: clear of the back button (5 + 62 = 67) or of the logo (13 + 42 = 55).
constexpr double kTitleLeftWithBack = 75;
constexpr double kTitleLeftWithLogo = 65;

// One maker shared by every container; empty until setHelpControllerMaker runs.
std::function<std::shared_ptr<ui::ViewController>()>& helpControllerMaker() {
  static std::function<std::shared_ptr<ui::ViewController>()> maker;
  return maker;
}

// Moves a view horizontally, keeping its size and y.
void setLeft(ui::View& view, double x) {
  ui::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}
}  // namespace

CustomNavigationController::CustomNavigationController(std::shared_ptr<ui::ViewController> root)
    : root_(std::move(root)) {}

CustomNavigationController::~CustomNavigationController() = default;

void CustomNavigationController::setHelpControllerMaker(std::function<std::shared_ptr<ui::ViewController>()> maker) {
  helpControllerMaker() = std::move(maker);
}

void CustomNavigationController::willMoveToParentViewController(ui::ViewController* parent) {
  ui::ViewController::willMoveToParentViewController(parent);
  // Only on removal (parent null) does each screen on the stack hear of it as well.
  if (parent) return;
  for (auto& screen : stack_) screen->willMoveToParentViewController(nullptr);
}

void CustomNavigationController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto& container = view();
  // Clipping hides a view waiting beyond the right edge or sliding out past either edge.
  container->setClipsToBounds(true);
  container->setBackgroundColor(ui::Color::blackColor());
  double width = container->width();
  if (!navigationBarHidden_) {
    navigationBar_ = ui::make<ui::View>(ui::Rect{0, 0, width, kBarHeight});
    navigationBar_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
    navigationBar_->setBackgroundColor(ui::Color::patternImage(ui::Image::imageNamed("titlebar_bg")));
    container->addSubview(navigationBar_);

    backButton_ = ui::make<NavbarBackGraphicButton>(ui::Rect{5, 5, 62, 34});
    // A weak capture: the controller owns the button, so a strong one would keep the controller
    // alive through its own button.
    std::weak_ptr<CustomNavigationController> weak = std::static_pointer_cast<CustomNavigationController>(shared());
    backButton_->addTarget(
        [weak](ui::Control&) {
          if (auto self = weak.lock()) self->backButton_Touched();
        },
        ui::controlevent::TouchUpInside);
    navigationBar_->addSubview(backButton_);

    backImage_ = ui::make<ui::ImageView>(ui::Rect{13, 1, 42, 42});
    backImage_->setImage(ui::Image::imageNamed("titlebar_logo_vuzivuv"));
    navigationBar_->addSubview(backImage_);

    // Width 80 less than the bar: from x 75 it stops 5 points short of the right edge.
    titleLabel_ = ui::make<ui::Label>(ui::Rect{kTitleLeftWithBack, 0, width - 80, kBarHeight});
    titleLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
    titleLabel_->setBackgroundColor(ui::Color::clearColor());
    titleLabel_->setTextColor(ui::Color::whiteColor());
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
    navigationBar_->addSubview(titleLabel_);
  }
  orientation_ = interfaceOrientation();
  // A reloaded view pushes the root alone, not on top of an old stack.
  stack_.clear();
  if (root_) pushViewController(root_, false);
  // Also runs without a root, so the bar's left end is set for an empty stack.
  refreshBackButton();
  std::weak_ptr<CustomNavigationController> weak = std::static_pointer_cast<CustomNavigationController>(shared());
  // The observer holds the container weakly; a freed container ignores the notification.
  orientationObserver_ = NotificationCenter::defaultCenter().addObserver(ui::Device::OrientationDidChangeNotification,
                                                                         nullptr, [weak](const Notification&) {
                                                                           if (auto self = weak.lock())
                                                                             self->deviceOrientationDidChange();
                                                                         });
}

// Zero with the bar hidden, so screens then take the whole container.
double CustomNavigationController::contentTop() const { return navigationBar_ ? navigationBar_->bottom() : 0; }

// A 320×480 container with the bar gives {0, 44, 320, 436}.
ui::Rect CustomNavigationController::contentFrame() const {
  ui::Rect bounds = loadedView()->bounds();
  double top = contentTop();
  return {0, top, bounds.width(), bounds.height() - top};
}

void CustomNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                    bool animated) {
  if (!controller) return;
  auto& container = view();
  std::shared_ptr<ui::ViewController> below = stack_.empty() ? nullptr : stack_.back();
  std::shared_ptr<ui::View> previous = below ? below->view() : nullptr;
  // The root pushed while the container loads appears with the container.
  bool onScreen = below && isOnScreen();
  stack_.push_back(controller);
  // Records the orientation the new screen is laid out for, so catchUpOnTurn can compare when it
  // comes back.
  laidOutFor_[controller.get()] = interfaceOrientation();
  // A screen implementing CustomNavigationChild learns which container shows it.
  if (auto* child = dynamic_cast<CustomNavigationChild*>(controller.get())) {
    child->setCustomNavigationController(std::static_pointer_cast<CustomNavigationController>(shared()));
  }
  auto& pushed = controller->view();
  pushed->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  pushed->setFrame(contentFrame());
  container->addSubview(pushed);
  if (onScreen) {
    below->viewWillDisappear(animated);
    controller->viewWillAppear(animated);
  }

  // The view that leaves is fixed now: another push may arrive before this slide ends.
  std::weak_ptr<ui::View> leaving = previous;
  // Holds both screens, so the appearance calls still reach them if they are popped before the
  // slide ends.
  auto appeared = [below, controller, onScreen, animated] {
    if (!onScreen) return;
    below->viewDidDisappear(animated);
    controller->viewDidAppear(animated);
  };
  // The first push has no view to slide against and lands at once, as does any push with animation
  // off.
  if (animated && previous) {
    ui::Rect start = pushed->frame();
    // Starts just past the old view: with a 320-point view at x 0, the new one starts at x 320 and
    // both move 320 left.
    start.origin.x = previous->right();
    pushed->setFrame(start);
    std::weak_ptr<CustomNavigationController> weak = std::static_pointer_cast<CustomNavigationController>(shared());
    // Counted before the animation, so an overlapping slide's endSlide does not strip views this
    // slide still shows.
    beginSlide();
    ui::View::animateWithDuration(
        kSlideDuration,
        [&] {
          setLeft(*previous, -previous->width());
          setLeft(*pushed, 0);
        },
        [weak, leaving, appeared](bool finished) {
          // A container already freed skips everything, the appearance calls included.
          if (auto self = weak.lock()) {
            self->pushCompletion(finished, leaving);
            appeared();
            self->endSlide();
          }
        });
  } else {
    // Without a slide the old view goes at once, with the same order of calls as after an
    // animation.
    pushCompletion(true, leaving);
    appeared();
  }
  refreshBackButton();
}

void CustomNavigationController::pushCompletion(bool finished, const std::weak_ptr<ui::View>& leaving) {
  // A slide cut short keeps the old view; endSlide removes it once no slide runs.
  if (!finished) return;
  if (stack_.size() > 1) {
    if (auto view = leaving.lock()) view->removeFromSuperview();
  }
  // Title changes only when the slide ends, not as it starts.
  refreshTitle();
}

// The animated flag is ignored: every pop slides.
void CustomNavigationController::popToViewController(const std::shared_ptr<ui::ViewController>& controller, bool) {
  if (stack_.empty()) return;
  auto target = std::find(stack_.begin(), stack_.end(), controller);
  // Returning to the screen on top, or to one this stack does not hold, has
  // nowhere to slide to.
  if (target == stack_.end() || controller == stack_.back()) {
    refreshTitle();
    return;
  }
  // The screens above the target leave the stack now, while their views
  // slide out: a push or a pop during the slide then starts from the
  // target, as the user sees it, not from a screen on its way out.
  std::vector<std::shared_ptr<ui::ViewController>> leaving(target + 1, stack_.end());
  stack_.erase(target + 1, stack_.end());
  // Their orientation records go with them, so a screen pushed again starts with a fresh one.
  for (auto& gone : leaving) laidOutFor_.erase(gone.get());
  // Each is told at once, so that it stops its work before the slide ends.
  for (auto& gone : leaving) gone->willMoveToParentViewController(nullptr);
  // Only the screen on top goes and only the target comes; the screens in
  // between never showed.
  std::shared_ptr<ui::ViewController> top = leaving.back();
  bool onScreen = isOnScreen();
  if (onScreen) {
    top->viewWillDisappear(true);
    controller->viewWillAppear(true);
  }
  auto& container = view();
  auto& targetView = controller->view();
  auto topView = top->view();
  ui::Rect frame = contentFrame();
  // The target starts one width to the left: for 320 points at x −320, moving to 0 while the top
  // moves from 0 to 320.
  frame.origin.x = -frame.width();
  targetView->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  targetView->setFrame(frame);
  container->addSubview(targetView);
  // Before the slide, so the target shows laid out for a turn it missed while covered.
  catchUpOnTurn(controller);
  // The stack has already shrunk, so at the root the logo can appear during the slide.
  refreshBackButton();

  std::weak_ptr<CustomNavigationController> weak = std::static_pointer_cast<CustomNavigationController>(shared());
  beginSlide();
  // Set before the animation so backButton_Touched can see it while the slide runs.
  comingBack_ = controller;
  ui::View::animateWithDuration(
      kSlideDuration,
      [&] {
        setLeft(*topView, topView->width());
        setLeft(*targetView, 0);
      },
      [weak, leaving, top, controller, onScreen](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (onScreen) {
          top->viewDidDisappear(true);
          // A screen pushed during the slide has already taken the target's place.
          if (self->topViewController() == controller) controller->viewDidAppear(true);
        }
        for (auto& gone : leaving) {
          // A leaving screen pushed again during the slide is back on the stack and keeps its
          // view.
          bool back = std::find(self->stack_.begin(), self->stack_.end(), gone) != self->stack_.end();
          // Only views still in this container are removed; a view placed elsewhere meanwhile
          // stays.
          if (!back && gone->isViewLoaded() && gone->view()->superview() == self->loadedView())
            gone->view()->removeFromSuperview();
        }
        self->refreshTitle();
        // Cleared only if no later pop has replaced it.
        if (self->comingBack_.lock() == controller) self->comingBack_.reset();
        self->endSlide();
      });
}

void CustomNavigationController::popViewControllerAnimated(bool animated) {
  // A stack of one or none has nothing to pop.
  if (stack_.size() <= 1) return;
  popToViewController(stack_[stack_.size() - 2], animated);
}

void CustomNavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return;
  popToViewController(stack_.front(), animated);
}

void CustomNavigationController::catchUpOnTurn(const std::shared_ptr<ui::ViewController>& screen) {
  auto laidOut = laidOutFor_.find(screen.get());
  const ui::InterfaceOrientation now = interfaceOrientation();
  // Nothing to do for a screen with no record or one already laid out for now.
  if (laidOut == laidOutFor_.end() || laidOut->second == now) return;
  const ui::InterfaceOrientation from = laidOut->second;
  // Updated first, so a second call for the same turn does nothing.
  laidOut->second = now;
  // Its view already has the size of the turned screen; it comes back as
  // it would have been had it seen the turn, without a rotation to watch.
  screen->willRotateToInterfaceOrientation(now, 0);
  screen->didRotateFromInterfaceOrientation(from);
}

void CustomNavigationController::endSlide() {
  // Only the last of overlapping slides cleans up; the reset keeps the count from going below
  // zero.
  if (--slides_ > 0) return;
  slides_ = 0;
  // A slide cut short by a later one never removed its view.
  for (size_t i = 0; i + 1 < stack_.size(); ++i) {
    auto& below = stack_[i];
    if (below->isViewLoaded() && below->view()->superview() == loadedView()) below->view()->removeFromSuperview();
  }
}

void CustomNavigationController::refreshTitle() {
  if (!titleLabel_) return;
  auto top = topViewController();
  // An empty stack clears the title.
  titleLabel_->setText(top ? top->title() : std::string());
}

bool CustomNavigationController::isOnScreen() const { return loadedView() && loadedView()->window(); }

// True when this container is the content of a ModalViewController at the key window's root.
bool CustomNavigationController::isWindowContent() const {
  ui::Window* window = ui::Application::shared().keyWindow();
  auto* root = window ? dynamic_cast<ModalViewController*>(window->rootViewController().get()) : nullptr;
  return root && root->contentController().get() == this;
}

void CustomNavigationController::refreshBackButton() {
  if (!navigationBar_) return;
  bool showBack = true;
  // Above the root, Back always shows.
  if (stack_.size() <= 1) {
    ui::Window* window = ui::Application::shared().keyWindow();
    bool noRootYet = !window || !window->rootViewController();
    // The logo shows while the window has no root yet or when this container is the window's
    // content; a container presented over it keeps Back, which closes it.
    showBack = !(noRootYet || isWindowContent());
  }
  backButton_->setHidden(!showBack);
  backImage_->setHidden(showBack);
  // The title moves left when the logo replaces the wider back button.
  setLeft(*titleLabel_, showBack ? kTitleLeftWithBack : kTitleLeftWithLogo);
}

void CustomNavigationController::backButton_Touched() {
  // One Back per step the user sees: a second click while the screen below
  // still slides in (a double-click, say) would close that screen too. A
  // screen the user opened meanwhile is theirs to close; once the slide has
  // come to rest (at once when animations complete immediately, as in a
  // scripted run) the screen is the user's to leave.
  if (auto coming = comingBack_.lock(); coming && coming == topViewController() && coming->isViewLoaded() &&
                                        coming->view()->hasRunningAnimations()) {
    return;
  }
  // With screens below, Back pops one.
  if (stack_.size() > 1) {
    popViewControllerAnimated(true);
    return;
  }
  ui::Window* window = ui::Application::shared().keyWindow();
  auto* root = window ? dynamic_cast<ModalViewController*>(window->rootViewController().get()) : nullptr;
  // At the root, Back dismisses the modal holding this container, unless the container is the
  // window's own content, which has nothing to go back to.
  if (!root || root->contentController().get() == this) return;
  if (auto presenter = ModalPresenter::shared()) presenter->dismissModalController();
}

void CustomNavigationController::hxBackButton_TouchDown() {
  // Dims the alternative back control while pressed; either part may be unset.
  if (hxBackImage_) hxBackImage_->setAlpha(0.5);
  if (hxBackLabel_) hxBackLabel_->setAlpha(0.5);
}

void CustomNavigationController::hxBackButton_TouchUp() {
  if (hxBackImage_) hxBackImage_->setAlpha(1.0);
  if (hxBackLabel_) hxBackLabel_->setAlpha(1.0);
}

void CustomNavigationController::hxHelpButton_Touched() {
  auto& maker = helpControllerMaker();
  auto presenter = ModalPresenter::shared();
  // Without a maker or a presenter, only a warning is logged.
  if (!maker || !presenter) {
    QLOG_WARN("help screen is not available");
    return;
  }
  // A new container wraps the help screen, with a close button and no help button, so help cannot
  // open from inside help.
  auto navigation = std::make_shared<CustomNavigationController>(maker());
  navigation->setShowCloseButton(true);
  navigation->setShowHelpButton(false);
  presenter->presentModalController(navigation);
}

ui::InterfaceOrientation CustomNavigationController::deviceToInterfaceOrientation(ui::DeviceOrientation orientation) {
  using ui::DeviceOrientation;
  using ui::InterfaceOrientation;
  switch (orientation) {
    case DeviceOrientation::Portrait:
      return InterfaceOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown:
      return InterfaceOrientation::PortraitUpsideDown;
    // The interface turns against the device.
    case DeviceOrientation::LandscapeLeft:
      return InterfaceOrientation::LandscapeRight;
    case DeviceOrientation::LandscapeRight:
      return InterfaceOrientation::LandscapeLeft;
    // Flat or unknown positions give Unknown, which deviceOrientationDidChange ignores.
    case DeviceOrientation::Unknown:
    case DeviceOrientation::FaceUp:
    case DeviceOrientation::FaceDown:
      break;
  }
  return InterfaceOrientation::Unknown;
}

void CustomNavigationController::deviceOrientationDidChange() {
  // While this container is the presenter's top modal controller, the notification is ignored
  // here.
  if (auto presenter = ModalPresenter::shared(); presenter && presenter->topModalController() == this) return;
  ui::InterfaceOrientation from = orientation_;
  ui::InterfaceOrientation to = deviceToInterfaceOrientation(ui::Device::current().orientation());
  if (to == ui::InterfaceOrientation::Unknown) return;
  // Stored before the calls, so the next notification measures from the new orientation.
  orientation_ = to;
  willRotateToInterfaceOrientation(to, kRotationDuration);
  std::weak_ptr<CustomNavigationController> weak = std::static_pointer_cast<CustomNavigationController>(shared());
  // didRotate follows kRotationDuration later, 0.5 s giving 500 ms; a container freed by then
  // skips it.
  dispatch::after(std::chrono::milliseconds(int(kRotationDuration * 1000)), [weak, from] {
    if (auto self = weak.lock()) self->didRotateFromInterfaceOrientation(from);
  });
}

void CustomNavigationController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto top = topViewController()) top->viewWillAppear(animated);
}

void CustomNavigationController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (auto top = topViewController()) top->viewDidAppear(animated);
}

void CustomNavigationController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (auto top = topViewController()) top->viewWillDisappear(animated);
}

void CustomNavigationController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  if (auto top = topViewController()) top->viewDidDisappear(animated);
}

bool CustomNavigationController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) {
  // Autorotates on tablets only, whatever the orientation asked.
  return DeviceTraits::isTablet();
}

void CustomNavigationController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                  double duration) {
  ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
  if (auto top = topViewController()) {
    // Only the top screen's record changes; screens below catch up through catchUpOnTurn when they
    // come back.
    laidOutFor_[top.get()] = orientation;
    top->willRotateToInterfaceOrientation(orientation, duration);
  }
}

void CustomNavigationController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
  ui::ViewController::didRotateFromInterfaceOrientation(from);
  if (auto top = topViewController()) top->didRotateFromInterfaceOrientation(from);
}

}  // namespace quorlane

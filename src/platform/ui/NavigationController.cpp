/*
 * Runs a stack of child screens under a bar view holding a title label and back, left and right
 * buttons. Push and pop change the stack and the child relationship at once; when the view is
 * loaded they also insert the incoming view below the bar, call the appearance methods in
 * will-then-did order, and slide the moving view sideways, removing the covered or departing view
 * in the completion. Every time a screen is shown, refreshBar rereads the top screen's navigation
 * item.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

namespace {
// Both side buttons and the title's side margins use this width, so the title spans the bar less
// twice this width.
constexpr double kBarButtonWidth = 80;
constexpr double kBarMargin = 8;
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) {
    addChildViewController(root);
    stack_.push_back(std::move(root));
  }
}

void NavigationController::loadView() {
  ViewController::loadView();
  auto& root = view();
  // The bar starts at the very top here; viewDidLayoutSubviews later moves it below the safe-area
  // top.
  bar_ = std::make_shared<View>(Rect{0, 0, root->width(), kBarHeight});
  bar_->setBackgroundColor(Color::white(0.97));
  bar_->setAutoresizingMask(autoresizing::FlexibleWidth);
  titleLabel_ = std::make_shared<Label>(Rect{kBarButtonWidth, 0, root->width() - 2 * kBarButtonWidth, kBarHeight});
  titleLabel_->setFont(Font::boldSystemFontOfSize(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setAutoresizingMask(autoresizing::FlexibleWidth);
  bar_->addSubview(titleLabel_);
  auto makeButton = [&](double x, AutoresizingMask mask, ContentHorizontalAlignment align) {
    auto b = Button::buttonWithType(ButtonType::System);
    b->setFrame({x, 0, kBarButtonWidth, kBarHeight});
    b->setAutoresizingMask(mask);
    b->setContentHorizontalAlignment(align);
    b->setContentEdgeInsets({0, kBarMargin, 0, kBarMargin});
    bar_->addSubview(b);
    return b;
  };
  backButton_ = makeButton(0, autoresizing::FlexibleRightMargin, ContentHorizontalAlignment::Left);
  backButton_->setTitle("Back", controlstate::Normal);
  backButton_->addTarget([this](Control&) { popViewControllerAnimated(true); }, controlevent::TouchUpInside);
  // Sits where the back button does; refreshBar hides the back button whenever a left item exists,
  // so at most one of the two shows.
  leftButton_ = makeButton(0, autoresizing::FlexibleRightMargin, ContentHorizontalAlignment::Left);
  // The item is looked up when tapped rather than captured, so a tap always triggers the current
  // top screen's item.
  leftButton_->addTarget(
      [this](Control&) {
        if (auto* top = topViewController(); top && top->navigationItem().leftBarButtonItem()) {
          top->navigationItem().leftBarButtonItem()->trigger();
        }
      },
      controlevent::TouchUpInside);
  rightButton_ = makeButton(root->width() - kBarButtonWidth, autoresizing::FlexibleLeftMargin,
                            ContentHorizontalAlignment::Right);
  rightButton_->addTarget(
      [this](Control&) {
        if (auto* top = topViewController(); top && top->navigationItem().rightBarButtonItem()) {
          top->navigationItem().rightBarButtonItem()->trigger();
        }
      },
      controlevent::TouchUpInside);
  root->addSubview(bar_);
  bar_->setHidden(barHidden_);
  // A stack built before the view loaded shows its top screen now.
  if (!stack_.empty()) show(*stack_.back());
}

Rect NavigationController::contentFrame() const {
  Rect b = loadedView() ? loadedView()->bounds() : Rect{};
  // With the bar hidden, content starts at zero; otherwise it starts at the bar's bottom, which
  // includes the safe-area offset once laid out.
  double top = barHidden_ ? 0 : bar_->frame().maxY();
  return {0, top, b.width(), b.height() - top};
}

void NavigationController::viewDidLayoutSubviews() {
  // The bar sits below the unsafe top edge.
  double safeTop = loadedView()->safeAreaInsets().top;
  bar_->setFrame({0, safeTop, loadedView()->bounds().width(), kBarHeight});
  if (auto* top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame());
}

void NavigationController::show(ViewController& controller) {
  auto& v = controller.view();
  v->setFrame(contentFrame());
  v->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  // Inserted below the bar so the bar stays on top during slides.
  loadedView()->insertSubviewBelow(v, bar_.get());
  refreshBar();
}

void NavigationController::refreshBar() {
  ViewController* top = topViewController();
  if (!top || !bar_) return;
  std::string title = top->navigationItem().title().empty() ? top->title() : top->navigationItem().title();
  titleLabel_->setText(title);
  auto& left = top->navigationItem().leftBarButtonItem();
  auto& right = top->navigationItem().rightBarButtonItem();
  leftButton_->setHidden(!left);
  if (left) leftButton_->setTitle(left->title(), controlstate::Normal);
  // Back shows only with at least two screens and no left item.
  backButton_->setHidden(left || stack_.size() < 2);
  rightButton_->setHidden(!right);
  if (right) rightButton_->setTitle(right->title(), controlstate::Normal);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  // A controller that already has a parent, including one already on this stack, is refused.
  if (!controller || controller->parentViewController()) return;
  auto previous = stack_.empty() ? nullptr : stack_.back();
  addChildViewController(controller);
  stack_.push_back(controller);
  // Before the view loads only the stack changes; loadView shows the top screen later.
  if (!isViewLoaded()) return;
  if (previous) previous->viewWillDisappear(animated);
  controller->viewWillAppear(animated);
  show(*controller);
  auto& v = controller->view();
  Rect target = v->frame();
  // The completion holds shared copies of both controllers so they survive until the animation
  // ends.
  auto finish = [previous, controller](bool) {
    if (previous && previous->isViewLoaded()) previous->view()->removeFromSuperview();
    if (previous) previous->viewDidDisappear(true);
    controller->viewDidAppear(true);
    controller->didMoveToParentViewController(controller->parentViewController());
  };
  if (animated) {
    // Starts one width to the right and slides to its content frame; e.g. width 320 starts at x
    // 320.
    v->setFrame(target.offsetBy(target.width(), 0));
    View::animateWithDuration(kTransitionDuration, [&] { v->setFrame(target); }, finish);
  } else {
    // A zero-length animation still goes through the same completion, so both paths finish alike.
    View::animateWithDuration(0, {}, finish);
  }
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // The root is never popped; nullptr means nothing changed.
  if (stack_.size() < 2) return nullptr;
  auto leaving = stack_.back();
  stack_.pop_back();
  auto& below = stack_.back();
  if (!isViewLoaded()) {
    leaving->removeFromParentViewController();
    return leaving;
  }
  leaving->willMoveToParentViewController(nullptr);
  leaving->viewWillDisappear(animated);
  below->viewWillAppear(animated);
  show(*below);
  // The leaving view is raised above the revealed one so it slides off over it, then the bar is
  // raised above both.
  loadedView()->bringSubviewToFront(leaving->view().get());
  loadedView()->bringSubviewToFront(bar_.get());
  auto finish = [leaving, below](bool) {
    if (leaving->isViewLoaded()) leaving->view()->removeFromSuperview();
    leaving->viewDidDisappear(true);
    leaving->removeFromParentViewController();
    below->viewDidAppear(true);
  };
  if (animated) {
    auto& v = leaving->view();
    Rect gone = v->frame().offsetBy(v->width(), 0);
    View::animateWithDuration(kTransitionDuration, [&] { v->setFrame(gone); }, finish);
  } else {
    View::animateWithDuration(0, {}, finish);
  }
  return leaving;
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
  // Middle screens are dropped without appearance calls; only the final pop animates, straight
  // from the top screen to the root.
  while (stack_.size() > 2) {
    auto middle = stack_[stack_.size() - 2];
    stack_.erase(stack_.end() - 2);
    if (middle->isViewLoaded()) middle->view()->removeFromSuperview();
    middle->removeFromParentViewController();
  }
  popViewControllerAnimated(animated);
}

void NavigationController::setNavigationBarHidden(bool hidden) {
  barHidden_ = hidden;
  if (bar_) {
    bar_->setHidden(hidden);
    loadedView()->setNeedsLayout();
  }
}

void NavigationController::viewWillAppear(bool animated) {
  if (auto* top = topViewController()) top->viewWillAppear(animated);
}
void NavigationController::viewDidAppear(bool animated) {
  if (auto* top = topViewController()) top->viewDidAppear(animated);
}
void NavigationController::viewWillDisappear(bool animated) {
  if (auto* top = topViewController()) top->viewWillDisappear(animated);
}
void NavigationController::viewDidDisappear(bool animated) {
  if (auto* top = topViewController()) top->viewDidDisappear(animated);
}

}  // namespace quorlane::ui

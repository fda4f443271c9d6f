#include "screens/containers/ModalViewController.h"

#include "core/ModalPresenter.h"
#include "platform/ui/View.h"
#include "screens/containers/DeviceTraits.h"

namespace quorlane {

std::shared_ptr<ModalViewController> ModalViewController::initWithContentController(
    std::shared_ptr<ui::ViewController> content) {
  auto container = std::make_shared<ModalViewController>();
  container->setContentController(std::move(content));
  return container;
}

void ModalViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // A tablet form sheet floats in the middle of the screen, away from the status bar.
  if (DeviceTraits::isTablet() && modalPresentationStyle() == ui::ModalPresentationStyle::FormSheet) return;
  statusView_ = ui::make<ui::View>(ui::Rect{0, 0, view()->width(), kStatusStripHeight});
  statusView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  statusView_->setBackgroundColor(ui::Color::clearColor());
  view()->addSubview(statusView_);
}

void ModalViewController::setContentController(std::shared_ptr<ui::ViewController> content) {
  if (contentController_ && contentController_->isViewLoaded()) contentController_->view()->removeFromSuperview();
  contentController_ = std::move(content);
  if (!contentController_) return;
  auto& container = view();
  auto& contentView = contentController_->view();
  container->addSubview(contentView);
  contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto safe = container->safeAreaLayoutGuide();
  auto edges = contentView->anchors();
  ui::LayoutConstraint::activateConstraints({
      edges.topAnchor().constraintEqualToAnchor(safe.topAnchor()),
      edges.bottomAnchor().constraintEqualToAnchor(safe.bottomAnchor()),
      edges.leadingAnchor().constraintEqualToAnchor(safe.leadingAnchor()),
      edges.trailingAnchor().constraintEqualToAnchor(safe.trailingAnchor()),
  });
}

void ModalViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (contentController_) contentController_->viewWillAppear(animated);
}

void ModalViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (contentController_) contentController_->viewDidAppear(animated);
  if (statusView_) statusView_->setBackgroundColor(ui::Color::blackColor());
}

void ModalViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (contentController_) contentController_->viewWillDisappear(animated);
  // Only the container being dismissed lets the screen below show through.
  auto presenter = ModalPresenter::shared();
  if (statusView_ && presenter && presenter->topModalController() == this) {
    statusView_->setBackgroundColor(ui::Color::clearColor());
  }
}

void ModalViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  if (contentController_) contentController_->viewDidDisappear(animated);
}

bool ModalViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) {
  return DeviceTraits::isTablet();
}

void ModalViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) {
  ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
  if (contentController_) contentController_->willRotateToInterfaceOrientation(orientation, duration);
}

void ModalViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
  ui::ViewController::didRotateFromInterfaceOrientation(from);
  if (contentController_) contentController_->didRotateFromInterfaceOrientation(from);
}

}  // namespace quorlane

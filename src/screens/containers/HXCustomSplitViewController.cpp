#include "screens/containers/HXCustomSplitViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

void HXCustomSplitViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  separator_ = ui::make<ui::View>();
  separator_->setBackgroundColor(ui::Color::blackColor());
  separator_->setAutoresizingMask(ui::autoresizing::FlexibleRightMargin | ui::autoresizing::FlexibleHeight);
  view()->addSubview(separator_);
}

void HXCustomSplitViewController::setMenuController(std::shared_ptr<ui::ViewController> menu) {
  if (menuController_ && menuController_->isViewLoaded()) menuController_->view()->removeFromSuperview();
  if (auto* screen = dynamic_cast<CustomViewController*>(menu.get())) {
    screen->setHxSplitViewController(std::static_pointer_cast<HXCustomSplitViewController>(shared()));
  }
  // Kept before the container's view is touched: a container loading its
  // view now may ask for the menu.
  menuController_ = std::move(menu);
  if (!menuController_) return;
  auto& container = view();
  auto& menuView = menuController_->view();
  menuView->setAutoresizingMask(ui::autoresizing::FlexibleRightMargin | ui::autoresizing::FlexibleHeight);
  container->addSubview(menuView);
  layoutSubviews();
}

void HXCustomSplitViewController::setDetailController(std::shared_ptr<ui::ViewController> detail) {
  auto navigation = customNavigationController();
  if (auto* child = dynamic_cast<CustomNavigationChild*>(detail.get()))
    child->setCustomNavigationController(navigation);
  if (detailController_ && detailController_ != detail) {
    detailController_->willMoveToParentViewController(nullptr);
    if (detailController_->isViewLoaded()) detailController_->view()->removeFromSuperview();
  }
  detailController_ = std::move(detail);
  if (!detailController_) return;
  auto& container = view();
  auto& detailView = detailController_->view();
  detailView->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  container->addSubview(detailView);
  layoutSubviews();
  if (navigation && navigation->titleLabel()) navigation->titleLabel()->setText(detailController_->title());
}

void HXCustomSplitViewController::willMoveToParentViewController(ui::ViewController* parent) {
  ui::ViewController::willMoveToParentViewController(parent);
  if (parent) return;
  if (menuController_) menuController_->willMoveToParentViewController(nullptr);
  if (detailController_) detailController_->willMoveToParentViewController(nullptr);
}

std::string HXCustomSplitViewController::title() const {
  if (detailController_) {
    std::string detail = detailController_->title();
    if (!detail.empty()) return detail;
  }
  return menuController_ ? menuController_->title() : std::string();
}

void HXCustomSplitViewController::layoutSubviews() { layoutSubviews(DeviceTraits::isPortrait()); }

void HXCustomSplitViewController::layoutSubviews(bool portrait) {
  auto& container = view();
  double width = portrait ? portraitMenuWidth_ : landscapeMenuWidth_;
  double height = container->height();
  if (menuController_) menuController_->view()->setFrame({0, 0, width, height});
  if (separator_) separator_->setFrame({width, 0, 1, height});
  if (detailController_) detailController_->view()->setFrame({width + 1, 0, container->width() - width - 1, height});
}

void HXCustomSplitViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                   double duration) {
  ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
  if (menuController_) menuController_->willRotateToInterfaceOrientation(orientation, duration);
  if (detailController_) detailController_->willRotateToInterfaceOrientation(orientation, duration);
  ui::View::beginAnimations(kRotateAnimation);
  ui::View::setAnimationDuration(duration);
  layoutSubviews(ui::isPortrait(orientation));
  ui::View::commitAnimations();
}

void HXCustomSplitViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
  ui::ViewController::didRotateFromInterfaceOrientation(from);
  if (menuController_) menuController_->didRotateFromInterfaceOrientation(from);
  if (detailController_) detailController_->didRotateFromInterfaceOrientation(from);
}

}  // namespace quorlane

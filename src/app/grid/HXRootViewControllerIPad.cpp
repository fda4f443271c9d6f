/*
 * Builds the tablet root and lays it out. viewDidLoad adds the main menu as a child controller and
 * two grey one-point dividers. viewWillLayoutSubviews places the menu, the dividers and the detail
 * area for the current orientation. setDetailController replaces the detail's navigation container
 * and asks for a new layout, which is when the new view gets its frame. The menu and the detail
 * both copy the root's light grey background.
 */
#include "app/grid/HXRootViewControllerIPad.h"

#include "app/grid/HXMainMenuController.h"
#include "platform/ui/View.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace {
// Each call makes a new view, so the two dividers can be framed separately.
std::shared_ptr<ui::View> divider() {
  auto line = ui::make<ui::View>();
  line->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
  return line;
}
}  // namespace

void HXRootViewControllerIPad::viewDidLoad() {
  HXCustomSplitViewController::viewDidLoad();
  auto& root = view();
  root->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  menuController_ = std::make_shared<HXMainMenuController>();
  // The menu is given this controller through its split-controller base type.
  menuController_->setHxSplitViewController(std::static_pointer_cast<HXCustomSplitViewController>(shared()));
  menuController_->view()->setBackgroundColor(root->backgroundColor());
  addChildViewController(menuController_);
  root->addSubview(menuController_->view());
  // Child containment order: the menu is added as a child, its view is added, and then it is told
  // the move is complete.
  menuController_->didMoveToParentViewController(this);
  lineView1_ = divider();
  lineView2_ = divider();
  root->addSubview(lineView1_);
  root->addSubview(lineView2_);
  // Runs last, after the menu and both dividers are in the view tree.
  menuController_->openRecentPrinters();
}

void HXRootViewControllerIPad::setDetailController(std::shared_ptr<ui::ViewController> detail) {
  // The old container is removed in the reverse order of adding it. It is told first, then its
  // view leaves the root, then it is detached as a child.
  if (detailNavigationController_) {
    detailNavigationController_->willMoveToParentViewController(nullptr);
    detailNavigationController_->view()->removeFromSuperview();
    detailNavigationController_->removeFromParentViewController();
  }
  detailNavigationController_ = std::make_shared<CustomNavigationController>(detail);
  detailNavigationController_->setShowHelpButton(true);
  addChildViewController(detailNavigationController_);
  auto& root = view();
  root->addSubview(detailNavigationController_->view());
  if (auto* screen = dynamic_cast<CustomViewController*>(detail.get())) {
    screen->setCustomNavigationController(detailNavigationController_);
  }
  detailNavigationController_->view()->setBackgroundColor(root->backgroundColor());
  // The new view has no frame yet; the next viewWillLayoutSubviews sizes it to the detail area.
  root->setNeedsLayout();
}

void HXRootViewControllerIPad::viewWillLayoutSubviews() {
  HXCustomSplitViewController::viewWillLayoutSubviews();
  // Before viewDidLoad has made the menu and the dividers, there is nothing to place.
  if (!menuController_) return;
  auto& root = view();
  const double width = root->width();
  const double height = root->height();
  auto& menu = menuController_->view();
  ui::Rect detail;
  if (DeviceTraits::isPortrait()) {
    // Portrait example at 768 by 1024: the menu is {0, 904, 768, 120}, the divider is {0, 903,
    // 768, 1} and the detail is {0, 0, 768, 903}.
    menu->setFrame({0, height - kStripHeight, width, kStripHeight});
    lineView1_->setFrame({0, menu->top() - 1, width, 1});
    // An empty frame hides the vertical divider in portrait without removing it.
    lineView2_->setFrame({});
    detail = {0, 0, width, lineView1_->top()};
  } else {
    menu->setFrame({0, kColumnTop, kColumnWidth, height - kColumnTop});
    lineView1_->setFrame({0, kColumnTop - 1, menu->width(), 1});
    lineView2_->setFrame({kColumnWidth, 0, 1, height});
    // Landscape example at 1024 by 768: the menu is {0, 44, 200, 724} and the vertical divider
    // sits at x 200. The detail starts at 200 + 1 = 201 and is 1024 - 201 = 823 wide.
    detail = {lineView1_->right() + 1, 0, width - lineView1_->right() - 1, height};
  }
  // Until setDetailController has run there is no detail view to frame.
  if (detailNavigationController_) detailNavigationController_->view()->setFrame(detail);
}

}  // namespace quorlane

#include "screens/containers/RootViewControllerIPad.h"

#include "screens/containers/SplashController.h"

namespace quorlane {

std::shared_ptr<RootViewControllerIPad> RootViewControllerIPad::initWithMenu(std::shared_ptr<ui::ViewController> menu) {
  auto root = std::make_shared<RootViewControllerIPad>();
  root->setPortraitMenuWidth(kPortraitMenuWidth);
  root->setLandscapeMenuWidth(kLandscapeMenuWidth);
  root->setMenuController(std::move(menu));
  root->setDetailController(std::make_shared<SplashController>());
  return root;
}

void RootViewControllerIPad::viewDidLoad() {
  HXCustomSplitViewController::viewDidLoad();
  if (menuController()) setTitle(menuController()->title());
}

}  // namespace quorlane

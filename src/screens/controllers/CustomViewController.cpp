#include "screens/controllers/CustomViewController.h"

#include "platform/ui/View.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/HXCustomSplitViewController.h"

namespace quorlane {

void CustomViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
}

void CustomViewController::pushDetailController(const std::shared_ptr<ui::ViewController>& controller) {
  if (DeviceTraits::isTablet()) {
    if (auto split = hxSplitViewController()) split->setDetailController(controller);
  } else if (auto navigation = customNavigationController()) {
    navigation->pushViewController(controller, true);
  }
}

void CustomViewController::pushSplitControllerWithMenu(const std::shared_ptr<ui::ViewController>& menu) {
  if (!DeviceTraits::isTablet()) {
    pushDetailController(menu);
    return;
  }
  auto owner = hxSplitViewController();
  if (!owner) return;
  auto split = std::make_shared<HXCustomSplitViewController>();
  auto blank = std::make_shared<ui::ViewController>();
  blank->view()->setBackgroundColor(ui::Color::whiteColor());
  split->setDetailController(blank);
  split->setMenuController(menu);
  split->setTitle(menu->title());
  owner->setDetailController(split);
}

}  // namespace quorlane

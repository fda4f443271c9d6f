/*
 * Implements the screen base's white page, its visit counter, and the ways a screen closes itself
 * or opens another. willMoveToParentViewController raises the counter each time the screen is
 * detached, and whileShown compares it to drop answers that arrive after the screen has left.
 * closeSelf and the two push methods branch on the device: on the tablet they go through split
 * containers, on the phone through the navigation stack.
 */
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

void CustomViewController::willMoveToParentViewController(ui::ViewController* parent) {
  ui::ViewController::willMoveToParentViewController(parent);
  // Only a detach (null parent) ends a visit; a move to a new parent keeps the counter, so pending
  // answers still run.
  if (!parent) ++visit_;
}

void CustomViewController::closeSelf(bool animated) {
  auto navigation = customNavigationController();
  if (!navigation) return;
  auto top = navigation->topViewController();
  // Pointer identity: the screen counts as shown when it is itself the navigation's top.
  bool onTop = top.get() == this;
  if (!onTop) {
    // On the tablet a screen shows inside a split container on the stack.
    auto* split = dynamic_cast<HXCustomSplitViewController*>(top.get());
    onTop = split && (split->detailController().get() == this || split->menuController().get() == this);
  }
  // When neither this screen nor a split holding it is on top, nothing is popped.
  if (onTop) navigation->popViewControllerAnimated(animated);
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
  // The new split replaces the owner's detail, so the owner's menu column stays beside it.
  owner->setDetailController(split);
}

}  // namespace quorlane

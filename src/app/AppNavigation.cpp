/*
 * Builds the chains of controllers the screens sit in. makeWindowRoot nests the menu (on a tablet
 * first in the split root) in the navigation container, then in the same full-screen modal wrapper
 * that makeModal gives each screen presented later.
 */
#include "app/AppNavigation.h"

#include "screens/containers/MainNavigationController.h"
#include "screens/containers/ModalViewController.h"
#include "screens/containers/RootViewControllerIPad.h"

namespace quorlane {

std::shared_ptr<ui::ViewController> AppNavigation::makeWindowRoot(const std::shared_ptr<ui::ViewController>& menu,
                                                                  bool tablet) {
  std::shared_ptr<ui::ViewController> root = menu;
  if (tablet) root = RootViewControllerIPad::initWithMenu(root);
  // The window's root is itself a modal wrapper, so the root and every presented screen share one
  // kind of outer container.
  return makeModal(makeMainNavigation(root));
}

std::shared_ptr<ui::ViewController> AppNavigation::makeMainNavigation(const std::shared_ptr<ui::ViewController>& root) {
  return std::make_shared<MainNavigationController>(root);
}

std::shared_ptr<ui::ViewController> AppNavigation::makeModal(const std::shared_ptr<ui::ViewController>& content) {
  auto modal = ModalViewController::initWithContentController(content);
  modal->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  return modal;
}

}  // namespace quorlane

/*
 * Wraps screens for presentation: a root screen goes into a new navigation controller, and modal
 * content is marked to present full screen.
 */
#include "screens/shell/AppNavigation.h"

#include "platform/ui/NavigationController.h"

namespace quorlane {

std::shared_ptr<ui::ViewController> AppNavigation::makeMainNavigation(const std::shared_ptr<ui::ViewController>& root) {
  return std::make_shared<ui::NavigationController>(root);
}

std::shared_ptr<ui::ViewController> AppNavigation::makeModal(const std::shared_ptr<ui::ViewController>& content) {
  // No wrapper is made here; the caller gets `content` itself back, changed in place.
  content->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  return content;
}

}  // namespace quorlane

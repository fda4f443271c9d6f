#pragma once
// Builds the containers the application's screens sit in: the window's root
// content, the navigation container with the printer button and the
// full-screen modal container.

#include <memory>

namespace quorlane {

namespace ui {
class ViewController;
}

class AppNavigation {
 public:
  // The window's root: `menu` (on the tablet as the menu column of the split
  // root) in the application's navigation container, inside a modal wrapper.
  static std::shared_ptr<ui::ViewController> makeWindowRoot(const std::shared_ptr<ui::ViewController>& menu,
                                                            bool tablet);
  // `root` inside the application's navigation container.
  static std::shared_ptr<ui::ViewController> makeMainNavigation(const std::shared_ptr<ui::ViewController>& root);
  // `content` inside a full-screen modal wrapper.
  static std::shared_ptr<ui::ViewController> makeModal(const std::shared_ptr<ui::ViewController>& content);
};

}  // namespace quorlane

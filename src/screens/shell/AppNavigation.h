#pragma once
// Builds the containers the application's screens sit in: the navigation
// container with the printer button and the full-screen modal container.

#include <memory>

namespace quorlane {

namespace ui {
class ViewController;
}

class AppNavigation {
 public:
  // `root` inside the application's navigation container.
  static std::shared_ptr<ui::ViewController> makeMainNavigation(const std::shared_ptr<ui::ViewController>& root);
  // `content` inside a full-screen modal wrapper.
  static std::shared_ptr<ui::ViewController> makeModal(const std::shared_ptr<ui::ViewController>& content);
};

}  // namespace quorlane

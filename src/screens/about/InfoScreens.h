#pragma once
// Opens an information screen (about, help) the way the menus do: in a new
// navigation container of its own, presented modally over everything.

#include <memory>

namespace quorlane {

namespace ui {
class ViewController;
}

class InfoScreens {
 public:
  static void present(const std::shared_ptr<ui::ViewController>& screen);
};

}  // namespace quorlane

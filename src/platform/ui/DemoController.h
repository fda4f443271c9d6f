#pragma once
// A small screen tree that shows the toolkit at work: a navigation stack
// with a table, a pushed detail screen with controls, and an alert. The
// program shows it until the application's own screens take over the window.

#include <memory>

namespace quorlane::ui {

class ViewController;

class DemoController {
 public:
  static std::shared_ptr<ViewController> makeRoot();
};

}  // namespace quorlane::ui

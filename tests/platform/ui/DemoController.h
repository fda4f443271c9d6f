#pragma once
// A small screen tree the toolkit's tests drive: a navigation stack with a
// table, a pushed detail screen with controls, and an alert.

#include <memory>

namespace quorlane::ui {

class ViewController;

class DemoController {
 public:
  static std::shared_ptr<ViewController> makeRoot();
};

}  // namespace quorlane::ui

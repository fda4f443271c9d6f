#pragma once
// A controller that wants to know the navigation controller showing it (a
// screen, or a split container whose details open screens of their own).

#include <memory>

namespace quorlane {

class CustomNavigationController;

class CustomNavigationChild {
 public:
  virtual ~CustomNavigationChild() = default;
  // Held weakly: the navigation controller owns what it shows.
  virtual void setCustomNavigationController(const std::shared_ptr<CustomNavigationController>& navigation) = 0;
  virtual std::shared_ptr<CustomNavigationController> customNavigationController() const = 0;
};

}  // namespace quorlane

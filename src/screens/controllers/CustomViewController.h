#pragma once
// Base of every screen: a white page, the weak links to the containers that
// show it, and the two ways one screen opens another, which behave the same
// on the phone (a push) and the tablet (a new detail of the split container).

#include <memory>

#include "platform/ui/ViewController.h"
#include "screens/containers/CustomNavigationChild.h"

namespace quorlane {

class HXCustomSplitViewController;

class CustomViewController : public ui::ViewController, public CustomNavigationChild {
 public:
  void setCustomNavigationController(const std::shared_ptr<CustomNavigationController>& navigation) override {
    customNavigationController_ = navigation;
  }
  std::shared_ptr<CustomNavigationController> customNavigationController() const override {
    return customNavigationController_.lock();
  }
  // The split container whose menu column shows this screen.
  std::shared_ptr<HXCustomSplitViewController> hxSplitViewController() const { return hxSplitViewController_.lock(); }
  void setHxSplitViewController(const std::shared_ptr<HXCustomSplitViewController>& split) {
    hxSplitViewController_ = split;
  }

  void viewDidLoad() override;

  // Tablet: replaces the split container's detail. Phone: pushes, animated.
  void pushDetailController(const std::shared_ptr<ui::ViewController>& controller);
  // Tablet: opens `menu` in a new split container (with a blank detail) as
  // the detail of this screen's split container. Phone: pushes `menu`.
  void pushSplitControllerWithMenu(const std::shared_ptr<ui::ViewController>& menu);

 private:
  std::weak_ptr<CustomNavigationController> customNavigationController_;
  std::weak_ptr<HXCustomSplitViewController> hxSplitViewController_;
};

}  // namespace quorlane

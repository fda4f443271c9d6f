#pragma once
// The set-up wizard's modal screen: holds the stack of wizard pages, whose
// first page depends on whether the device was on Wi-Fi when it opened.

#include <memory>

#include "screens/controllers/CustomViewController.h"

namespace quorlane {

class WizardController : public CustomViewController {
 public:
  const std::shared_ptr<CustomNavigationController>& pageController() const { return pageController_; }

  void viewDidLoad() override;

  // The wizard in a new navigation container, presented modally.
  static void present();

 private:
  std::shared_ptr<CustomNavigationController> pageController_;
};

}  // namespace quorlane

#pragma once
// The window's root content on the tablet: the main menu in a narrow column
// and the splash picture beside it until the menu opens something.

#include <memory>

#include "screens/containers/HXCustomSplitViewController.h"

namespace quorlane {

class RootViewControllerIPad : public HXCustomSplitViewController {
 public:
  static constexpr double kPortraitMenuWidth = 120;
  static constexpr double kLandscapeMenuWidth = 220;

  // `menu` is the application's main menu.
  static std::shared_ptr<RootViewControllerIPad> initWithMenu(std::shared_ptr<ui::ViewController> menu);

  // The bar shows the product title, which is the menu's.
  void viewDidLoad() override;
};

}  // namespace quorlane

#pragma once
// The tablet's root for the button-grid menu: the menu stays as a strip
// along the bottom edge in portrait and as a column along the left edge in
// landscape; whatever it opens fills the rest, in a navigation container of
// its own that is replaced on each new detail.

#include <memory>

#include "screens/containers/HXCustomSplitViewController.h"

namespace quorlane {

class CustomNavigationController;
class HXMainMenuController;

class HXRootViewControllerIPad : public HXCustomSplitViewController {
 public:
  static constexpr double kStripHeight = 120;
  static constexpr double kColumnWidth = 200;
  static constexpr double kColumnTop = 44;

  const std::shared_ptr<HXMainMenuController>& hxMenuController() const { return menuController_; }
  const std::shared_ptr<CustomNavigationController>& detailNavigationController() const {
    return detailNavigationController_;
  }
  const std::shared_ptr<ui::View>& lineView1() const { return lineView1_; }
  const std::shared_ptr<ui::View>& lineView2() const { return lineView2_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  // Replaces the detail's navigation container by a new one holding `detail`.
  void setDetailController(std::shared_ptr<ui::ViewController> detail) override;

 private:
  std::shared_ptr<HXMainMenuController> menuController_;
  std::shared_ptr<CustomNavigationController> detailNavigationController_;
  std::shared_ptr<ui::View> lineView1_;
  std::shared_ptr<ui::View> lineView2_;
};

}  // namespace quorlane

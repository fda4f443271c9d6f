#pragma once
// The tablet's side-by-side container: a menu column whose width follows the
// orientation, a one-point black separator and a detail area filling the
// rest. Menu screens replace the detail with pushDetailController. The
// container is itself a screen on a navigation controller, whose bar shows
// its title.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "screens/containers/CustomNavigationChild.h"

namespace quorlane {

class HXCustomSplitViewController : public ui::ViewController, public CustomNavigationChild {
 public:
  static constexpr double kDefaultMenuWidth = 220;
  static constexpr const char* kRotateAnimation = "SplitViewController.Rotate";

  HXCustomSplitViewController() = default;

  double portraitMenuWidth() const { return portraitMenuWidth_; }
  void setPortraitMenuWidth(double width) { portraitMenuWidth_ = width; }
  double landscapeMenuWidth() const { return landscapeMenuWidth_; }
  void setLandscapeMenuWidth(double width) { landscapeMenuWidth_ = width; }

  const std::shared_ptr<ui::ViewController>& menuController() const { return menuController_; }
  void setMenuController(std::shared_ptr<ui::ViewController> menu);
  const std::shared_ptr<ui::ViewController>& detailController() const { return detailController_; }
  // The detail gets the container's navigation controller (none while the
  // container itself is not yet pushed) and its title goes to the bar.
  virtual void setDetailController(std::shared_ptr<ui::ViewController> detail);
  const std::shared_ptr<ui::View>& separator() const { return separator_; }

  void setCustomNavigationController(const std::shared_ptr<CustomNavigationController>& navigation) override {
    customNavigationController_ = navigation;
  }
  std::shared_ptr<CustomNavigationController> customNavigationController() const override {
    return customNavigationController_.lock();
  }

  // Leaving, the container takes its menu and detail with it.
  void willMoveToParentViewController(ui::ViewController* parent) override;

  // The detail's title, or the menu's when the detail has none.
  std::string title() const override;

  void viewDidLoad() override;
  // Lays the columns out for the current orientation.
  void layoutSubviews();
  void layoutSubviews(bool portrait);

  void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
  void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

 private:
  double portraitMenuWidth_ = kDefaultMenuWidth;
  double landscapeMenuWidth_ = kDefaultMenuWidth;
  std::shared_ptr<ui::ViewController> menuController_;
  std::shared_ptr<ui::ViewController> detailController_;
  std::weak_ptr<CustomNavigationController> customNavigationController_;
  std::shared_ptr<ui::View> separator_;
};

}  // namespace quorlane

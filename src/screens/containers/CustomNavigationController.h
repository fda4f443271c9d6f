#pragma once
// The screens' own navigation container: a stack of screens under a 44-point
// title bar. Screens slide in from the right on a push and back from the
// left on a pop; the left end of the bar shows a back button, or the product
// logo at the root of the window's content.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace quorlane {

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

class AlphaButton;
class NavbarBackGraphicButton;

class CustomNavigationController : public ui::ViewController {
 public:
  static constexpr double kBarHeight = 44;
  static constexpr double kSlideDuration = 0.3;
  // Time between the start and the end of a rotation, in seconds.
  static constexpr double kRotationDuration = 0.5;

  // Keeps the root; it is pushed when the view loads.
  explicit CustomNavigationController(std::shared_ptr<ui::ViewController> root);
  ~CustomNavigationController() override;

  // Bottom first.
  const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const { return stack_; }
  const std::shared_ptr<ui::ViewController>& rootViewController() const { return root_; }
  std::shared_ptr<ui::ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // Null when the bar is hidden.
  const std::shared_ptr<ui::View>& navigationBar() const { return navigationBar_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<NavbarBackGraphicButton>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::ImageView>& backImage() const { return backImage_; }

  // Read once, when the view loads.
  bool navigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden) { navigationBarHidden_ = hidden; }
  // Flags the presenters set; the bar does not change with them.
  bool showCloseButton() const { return showCloseButton_; }
  void setShowCloseButton(bool show) { showCloseButton_ = show; }
  bool showHelpButton() const { return showHelpButton_; }
  void setShowHelpButton(bool show) { showHelpButton_ = show; }

  // An alternative back control (image and label) and a help button, for
  // screens that build them; the bar does not.
  const std::shared_ptr<ui::Button>& hxBackButton() const { return hxBackButton_; }
  void setHxBackButton(std::shared_ptr<ui::Button> button) { hxBackButton_ = std::move(button); }
  const std::shared_ptr<ui::ImageView>& hxBackImage() const { return hxBackImage_; }
  void setHxBackImage(std::shared_ptr<ui::ImageView> image) { hxBackImage_ = std::move(image); }
  const std::shared_ptr<ui::Label>& hxBackLabel() const { return hxBackLabel_; }
  void setHxBackLabel(std::shared_ptr<ui::Label> label) { hxBackLabel_ = std::move(label); }
  const std::shared_ptr<AlphaButton>& hxHelpButton() const { return hxHelpButton_; }
  void setHxHelpButton(std::shared_ptr<AlphaButton> button) { hxHelpButton_ = std::move(button); }

  void viewDidLoad() override;
  // Leaving (a tablet's detail replaced), the container takes its screens with it.
  void willMoveToParentViewController(ui::ViewController* parent) override;

  void pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated);
  // Pops always slide, whatever `animated` says.
  void popViewControllerAnimated(bool animated);
  void popToRootViewControllerAnimated(bool animated);
  void popToViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated);

  // Decides the left end of the bar.
  void refreshBackButton();
  void backButton_Touched();
  void hxBackButton_TouchDown();
  void hxBackButton_TouchUp();
  void hxHelpButton_Touched();

  // Makes the help screen that hxHelpButton_Touched shows; set by whoever
  // builds the help screen.
  static void setHelpControllerMaker(std::function<std::shared_ptr<ui::ViewController>()> maker);

  static ui::InterfaceOrientation deviceToInterfaceOrientation(ui::DeviceOrientation orientation);
  void deviceOrientationDidChange();

  // Appearance and rotation reach the screen on top, which is not a child
  // controller of this container; pushes and pops send their own to the
  // screen that comes and the one that goes.
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
  void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

 protected:
  // The top controller's title in the bar.
  void refreshTitle();

 private:
  // Ends a push slide: `leaving` is the view that was on top when it began.
  void pushCompletion(bool finished, const std::weak_ptr<ui::View>& leaving);
  double contentTop() const;
  ui::Rect contentFrame() const;
  bool isWindowContent() const;
  // Pushes and pops send appearance calls only while the container is in a window.
  bool isOnScreen() const;
  // Counts the slides under way; once none runs, only the top screen's view
  // stays in the container.
  void beginSlide() { ++slides_; }
  void endSlide();
  // A turn reaches only the screen on top; a screen below hears of it when
  // it comes back, laid out for the orientation the device has then.
  void catchUpOnTurn(const std::shared_ptr<ui::ViewController>& screen);

  std::shared_ptr<ui::ViewController> root_;
  std::vector<std::shared_ptr<ui::ViewController>> stack_;
  std::shared_ptr<ui::View> navigationBar_;
  std::shared_ptr<NavbarBackGraphicButton> backButton_;
  std::shared_ptr<ui::ImageView> backImage_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> hxBackButton_;
  std::shared_ptr<ui::ImageView> hxBackImage_;
  std::shared_ptr<ui::Label> hxBackLabel_;
  std::shared_ptr<AlphaButton> hxHelpButton_;
  bool navigationBarHidden_ = false;
  bool showCloseButton_ = false;
  bool showHelpButton_ = false;
  int slides_ = 0;
  // The screen a pop slides back in, until it has come: a Back meanwhile
  // would close it before the user has seen it.
  std::weak_ptr<ui::ViewController> comingBack_;
  // The orientation each screen on the stack was last laid out for.
  std::map<const ui::ViewController*, ui::InterfaceOrientation> laidOutFor_;
  // The orientation the screens were last laid out for.
  ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::Portrait;
  NotificationCenter::Observer orientationObserver_;
};

}  // namespace quorlane

#pragma once
// A headless window on a virtual clock with the application's modal
// presentation stood in by a small presenter, and a fresh globals block.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Device.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/containers/ModalViewController.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

// Presents every screen in a new modal container from the top-most one and
// refuses while a presentation or dismissal runs, as the application does.
class TestPresenter : public ModalPresenter {
 public:
  explicit TestPresenter(ui::Window& window) : window_(window) {}

  ui::ViewController* topModalController() override {
    ui::ViewController* top = window_.rootViewController().get();
    while (top && top->presentedViewController()) top = top->presentedViewController().get();
    return top;
  }
  void presentModalController(const std::shared_ptr<ui::ViewController>& controller) override {
    if (*transitioning_) return;
    *transitioning_ = true;
    auto container = ModalViewController::initWithContentController(controller);
    // The flag outlives the presenter: an animation may end after the test that started it.
    topModalController()->presentViewController(container, true, [flag = transitioning_] { *flag = false; });
  }
  void dismissModalController() override {
    auto* top = topModalController();
    if (*transitioning_ || !top || !top->presentingViewController()) return;
    *transitioning_ = true;
    top->presentingViewController()->dismissViewControllerAnimated(true, [flag = transitioning_] { *flag = false; });
  }

 private:
  ui::Window& window_;
  std::shared_ptr<bool> transitioning_ = std::make_shared<bool>(false);
};

// Records the appearance and rotation calls it receives.
class RecordingController : public ui::ViewController {
 public:
  explicit RecordingController(std::string title = {}) { setTitle(std::move(title)); }
  void viewWillAppear(bool) override { calls.push_back("willAppear"); }
  void viewDidAppear(bool) override { calls.push_back("didAppear"); }
  void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
  void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation, double) override { calls.push_back("willRotate"); }
  void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) override { calls.push_back("didRotate"); }
  int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
  std::vector<std::string> calls;
};

// A plain screen with a title.
inline std::shared_ptr<CustomViewController> screen(const std::string& title) {
  auto controller = std::make_shared<CustomViewController>();
  controller->setTitle(title);
  return controller;
}

class ScreenFixture : public ::testing::Test {
 protected:
  explicit ScreenFixture(const ui::DeviceProfile& profile = ui::DeviceProfile::phone())
      : driver(profile), presenter(std::make_shared<TestPresenter>(driver.window())) {
    ModalPresenter::setShared(presenter);
    // The device is process-wide: start every test upright.
    ui::Device::current().setOrientation(ui::deviceOrientationFor(profile.orientation));
  }
  ~ScreenFixture() override { ModalPresenter::setShared({}); }

  // Makes `content` the window's root, inside a modal container.
  std::shared_ptr<ModalViewController> showAsRoot(std::shared_ptr<ui::ViewController> content) {
    auto root = ModalViewController::initWithContentController(std::move(content));
    driver.setRootViewController(root);
    driver.runUntilIdle();
    return root;
  }
  template <class V>
  ui::Rect frameOf(const std::shared_ptr<V>& view) {
    return driver.frameInWindow(view.get());
  }

  ScopedVirtualClock clock;
  ScopedGlobals globals;
  ui::HeadlessDriver driver;
  std::shared_ptr<TestPresenter> presenter;
};

}  // namespace quorlane

/*
 * Declares a view controller that owns a stack of child controllers and a bar view whose title
 * label and three buttons it refreshes from the top controller's navigation item. Push and pop
 * take an animated flag, and appearance callbacks are forwarded to the top controller.
 */
#pragma once
// A plain stack of screens under a bar with the top screen's title, a back
// button below the root and the top screen's bar button items.

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace quorlane::ui {

class Button;
class Label;
class View;

class NavigationController : public ViewController {
 public:
  explicit NavigationController(std::shared_ptr<ViewController> root);
  // Content starts below a bar of this height unless the bar is hidden.
  static constexpr double kBarHeight = 44;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  // Null only while nothing has been pushed onto a stack built without a root, since pops always
  // keep one screen.
  ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  void popToRootViewControllerAnimated(bool animated);
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden);
  View* navigationBar() const { return bar_.get(); }

  void loadView() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  Rect contentFrame() const;
  void show(ViewController& controller);
  void refreshBar();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<View> bar_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Button> leftButton_;
  std::shared_ptr<Button> rightButton_;
  bool barHidden_ = false;
};

}  // namespace quorlane::ui

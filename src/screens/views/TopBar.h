#pragma once
// The dark bar that content screens put above their content, with a Print
// button at its right end. The owner attaches the button's action and may
// add its own controls.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace quorlane {

class TopbarGraphicButton;

class TopBar : public ui::View {
 public:
  static constexpr double kHeight = 44;

  explicit TopBar(const ui::Rect& frame);
  const char* className() const override { return "TopBar"; }

  // A bar as wide as `superview`, added at its top.
  static std::shared_ptr<TopBar> topBarWithSuperview(ui::View& superview);

  const std::shared_ptr<TopbarGraphicButton>& printButton() const { return printButton_; }
  // Hides the Print button and puts a button of the owner's in its place.
  std::shared_ptr<TopbarGraphicButton> replacePrintButton(const std::string& title, std::function<void()> action);

 private:
  std::shared_ptr<TopbarGraphicButton> printButton_;
};

}  // namespace quorlane

#pragma once
// A row of a form: a grey title at the leading edge and the caller's value
// view filling the rest. It lays itself out with constraints, so it can sit
// in a stack view.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace quorlane {

namespace ui {
class Label;
}

class KeyValueView : public ui::View {
 public:
  static constexpr double kDefaultHeight = 38;
  static constexpr double kTitleWidth = 70;

  KeyValueView(const std::string& title, std::shared_ptr<ui::View> value, double height = kDefaultHeight);
  const char* className() const override { return "KeyValueView"; }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& valueView() const { return valueView_; }
  // The height the value view was given.
  double valueHeight() const { return height_; }

  // The row is as high as its value view.
  ui::Size intrinsicContentSize() const override { return {-1, height_}; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> valueView_;
  double height_;
};

}  // namespace quorlane

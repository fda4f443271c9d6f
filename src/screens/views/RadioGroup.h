#pragma once
// A column of radio buttons, one per value, of which at most one is
// selected. A tap on another option selects it and tells the delegate.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "screens/views/RadioGroupDelegate.h"

namespace quorlane {

namespace ui {
class Button;
}

class RadioGroup : public ui::View {
 public:
  static constexpr int kNoSelection = -1;

  RadioGroup(const ui::Rect& frame, std::vector<std::string> values);
  const char* className() const override { return "RadioGroup"; }

  // The height of one option's row in a group `width` wide.
  static double heightForValue(const std::string& value, double width);
  // The height of a group of `values`, margins included.
  static double heightForValues(const std::vector<std::string>& values, double width);

  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  int selectedIndex() const { return selectedIndex_; }
  // Selects by program; the delegate hears nothing.
  void setSelectedIndex(int index);
  std::optional<std::string> selectedValue() const;
  std::weak_ptr<RadioGroupDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<RadioGroupDelegate> delegate) { delegate_ = std::move(delegate); }

  // The tap on an option.
  void valuePressed(const ui::Button& button);

 private:
  void createButtons();

  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::vector<std::string> values_;
  int selectedIndex_ = kNoSelection;
  std::weak_ptr<RadioGroupDelegate> delegate_;
};

}  // namespace quorlane

#pragma once
// A row with an on/off switch at its right end; a tap anywhere on the row
// flips the switch.

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

namespace ui {
class Switch;
}

class CheckboxCell : public ui::TableViewCell {
 public:
  CheckboxCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "CheckboxCell"; }

  // Owners read its state; flipping it through the row sends no action.
  const std::shared_ptr<ui::Switch>& checkbox() const { return checkbox_; }
  void setCheckbox(std::shared_ptr<ui::Switch> checkbox) { checkbox_ = std::move(checkbox); }

  void tapGesture_Activated();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Switch> checkbox_;
};

}  // namespace quorlane

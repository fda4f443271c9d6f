#pragma once
// A row with a check box at its left edge.

#include <memory>
#include <string>

#include "screens/cells/BaseCell.h"

namespace quorlane {

class CheckBoxView;

class SelectableCell : public BaseCell {
 public:
  static constexpr double kCheckBoxSize = 27;

  SelectableCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "SelectableCell"; }

  const std::shared_ptr<CheckBoxView>& checkBox() const { return checkBox_; }
  void setCheckBox(std::shared_ptr<CheckBoxView> checkBox);

  void layoutSubviews() override;

 private:
  std::shared_ptr<CheckBoxView> checkBox_;
};

}  // namespace quorlane

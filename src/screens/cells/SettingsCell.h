#pragma once
// A form row: a caption of fixed width at the left and a text field filling
// the rest. A tap anywhere on the row starts editing the field.

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

namespace ui {
class TextField;
}

class SettingsCell : public ui::TableViewCell {
 public:
  SettingsCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "SettingsCell"; }

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  // Width of the caption.
  int textWidth() const { return textWidth_; }
  void setTextWidth(int width) {
    textWidth_ = width;
    setNeedsLayout();
  }

  void layoutSubviews() override;
  void tapGesture_Activated();

 private:
  std::shared_ptr<ui::TextField> textField_;
  int textWidth_ = 120;
};

}  // namespace quorlane

#pragma once
// A form row: a bold caption at the left and a text field taking the rest.
// Without a caption the field takes the whole row.

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

namespace ui {
class TextField;
}

class EditableCell : public ui::TableViewCell {
 public:
  EditableCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "EditableCell"; }

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  void setTextField(std::shared_ptr<ui::TextField> field) { textField_ = std::move(field); }
  // The caption; the owner sets its text and width.
  const std::shared_ptr<ui::Label>& placeholderLabel() const { return placeholderLabel_; }
  void setPlaceholderLabel(std::shared_ptr<ui::Label> label) { placeholderLabel_ = std::move(label); }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::Label> placeholderLabel_;
};

}  // namespace quorlane

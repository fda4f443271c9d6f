#include "screens/cells/EditableCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace quorlane {

EditableCell::EditableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  textField_ = ui::make<ui::TextField>();
  textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  textField_->setFont(ui::Font::systemFontOfSize(17));
  addSubview(textField_);
  placeholderLabel_ = ui::make<ui::Label>(ui::Rect{0, 0, 100, 44});
  placeholderLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
  addSubview(placeholderLabel_);
}

void EditableCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Rect f = contentView()->frame();
  if (!placeholderLabel_->text().empty()) {
    double caption = placeholderLabel_->width();
    placeholderLabel_->setHidden(false);
    placeholderLabel_->setFrame({f.x() + 10, f.y() + 3, caption, f.height() - 3});
    textField_->setFrame({f.x() + 10 + caption, f.y(), f.width() - 10 - caption, f.height()});
  } else {
    placeholderLabel_->setHidden(true);
    textField_->setFrame({f.x() + 10, f.y(), f.width() - 20, f.height()});
  }
}

}  // namespace quorlane

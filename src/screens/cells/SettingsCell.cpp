/*
 * Builds a form row: a caption of textWidth_ points from x 10, a text field filling the rest, and
 * a tap recognizer on the whole row that gives the field focus.
 */
#include "screens/cells/SettingsCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

namespace quorlane {

SettingsCell::SettingsCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // A tap gives no highlight; it goes to the field instead.
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  textLabel()->setFont(ui::Font::systemFontOfSize(17));
  textField_ = ui::make<ui::TextField>();
  textField_->setTextColor(ui::Color::rgb255(25, 50, 114));
  textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  contentView()->addSubview(textField_);
  addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapGesture_Activated(); }));
}

void SettingsCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Size content = contentView()->bounds().size;
  textLabel()->setFrame({10, 0, double(textWidth_), content.height});
  // The field starts 10 points past the caption and stops 10 short of the right edge: with width
  // 120 and a 320-point content view it spans x 130 to 310.
  textField_->setFrame({textWidth_ + 10.0, 0, content.width - textWidth_ - 20, content.height});
}

void SettingsCell::tapGesture_Activated() { textField_->becomeFirstResponder(); }

}  // namespace quorlane

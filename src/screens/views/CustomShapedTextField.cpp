#include "screens/views/CustomShapedTextField.h"

#include "platform/ui/Painter.h"

namespace quorlane {

CustomShapedTextField::CustomShapedTextField(const ui::Rect& frame) : ui::TextField(frame) {
  setBorderStyle(ui::TextBorderStyle::Line);
  setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  // The rounded white shape is the field's look; draw() keeps the plain
  // line border out of it.
  setBackgroundColor(ui::Color::whiteColor());
  layer().setCornerRadius(5);
  layer().setBorderWidth(1);
  layer().setBorderColor(ui::Color::lightGrayColor());
}

ui::Rect CustomShapedTextField::textRectForBounds(const ui::Rect& bounds) const {
  return ui::TextField::textRectForBounds(bounds).offsetBy(kTextInset, 1);
}

// The same rectangle as the text's, so the text does not jump when editing starts.
ui::Rect CustomShapedTextField::editingRectForBounds(const ui::Rect& bounds) const { return textRectForBounds(bounds); }

void CustomShapedTextField::draw(ui::Painter& painter, const ui::Rect& rect) {
  painter.save();
  painter.clip(rect.insetBy(1, 1), 4);
  ui::TextField::draw(painter, rect);
  painter.restore();
}

}  // namespace quorlane

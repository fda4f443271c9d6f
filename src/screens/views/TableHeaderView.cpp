/*
 * Builds a section header filled with Palette colours and holding one title label; headerWithWidth
 * makes a header at the preferred 28-point height with the given title.
 */
#include "screens/views/TableHeaderView.h"

#include "platform/ui/Label.h"
#include "screens/views/Palette.h"

namespace quorlane {

TableHeaderView::TableHeaderView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(Palette::sectionHeader());
  ui::Rect labelFrame = frame;
  // The label reuses the header's frame with x set to 5, which indents the title.
  labelFrame.origin.x = 5;
  titleLabel_ = ui::make<ui::Label>(labelFrame);
  titleLabel_->setBackgroundColor(ui::Color::clearColor());
  titleLabel_->setTextColor(Palette::sectionHeaderText());
  titleLabel_->setFont(ui::Font::systemFontOfSize(14));
  addSubview(titleLabel_);
}

std::shared_ptr<TableHeaderView> TableHeaderView::headerWithWidth(double width, const std::string& title) {
  auto header = ui::make<TableHeaderView>(ui::Rect{0, 0, width, preferredHeight()});
  header->titleLabel()->setText(title);
  return header;
}

}  // namespace quorlane

#include "screens/cells/EmailCell.h"

#include "platform/ui/Label.h"

namespace quorlane {

EmailCell::EmailCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  textLabel()->setFont(ui::Font::boldSystemFontOfSize(17));
  if (detailTextLabel()) {
    detailTextLabel()->setFont(ui::Font::systemFontOfSize(14));
    detailTextLabel()->setTextColor(ui::Color::blackColor());
  }
  dateLabel_ = ui::make<ui::Label>();
  dateLabel_->setFont(ui::Font::systemFontOfSize(14));
  dateLabel_->setTextColor(ui::Color::grayColor());
  dateLabel_->setTextAlignment(ui::TextAlignment::Right);
  contentView()->addSubview(dateLabel_);
}

void EmailCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  double W = contentView()->width();
  textLabel()->setFrame({6, 6, W - 118, 18});
  if (detailTextLabel()) detailTextLabel()->setFrame({6, 26, W - 12, 18});
  dateLabel_->setFrame({W - 106, 6, 100, 18});
}

}  // namespace quorlane

#include "screens/cells/BaseCellNoBg.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/views/Palette.h"

namespace quorlane {

BaseCellNoBg::BaseCellNoBg(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), cellStyle_(style) {
  textLabel()->setBackgroundColor(ui::Color::clearColor());
  textLabel()->setFont(ui::Font::systemFontOfSize(15));
  textLabel()->setHighlightedTextColor(ui::Color::whiteColor());
  if (detailTextLabel()) detailTextLabel()->setBackgroundColor(ui::Color::clearColor());
  setBackgroundColor(Palette::background());
  auto selection = ui::make<ui::View>(bounds());
  selection->setBackgroundColor(Palette::cellSelection());
  setSelectedBackgroundView(selection);
}

void BaseCellNoBg::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Size content = contentView()->bounds().size;
  imageView()->setFrame({0, 0, 44, 44});
  double x = imageView()->image() ? 53 : 10;
  double w = content.width - x - 10;
  bool hasDetail = detailTextLabel() && !detailTextLabel()->text().empty();
  if (cellStyle_ != ui::TableViewCellStyle::Default && hasDetail) {
    // The value styles keep the toolkit's layout.
    if (cellStyle_ == ui::TableViewCellStyle::Subtitle) {
      textLabel()->setFrame({x, 4, w, 20});
      detailTextLabel()->setFrame({x, 22, w, 20});
    }
  } else {
    textLabel()->setFrame({x, 0, w, content.height});
  }
}

}  // namespace quorlane

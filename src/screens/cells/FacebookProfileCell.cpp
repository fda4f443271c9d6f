#include "screens/cells/FacebookProfileCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace quorlane {

FacebookProfileCell::FacebookProfileCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  textLabel()->setFont(ui::Font::systemFontOfSize(17));
}

void FacebookProfileCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Size content = contentView()->bounds().size;
  if (imageView()->image()) {
    imageView()->setFrame({0, 9, 42, 42});
    textLabel()->setFrame({48, 0, content.width - 55, content.height});
    textLabel()->setTextAlignment(ui::TextAlignment::Left);
  } else {
    textLabel()->setFrame({0, 0, content.width, content.height});
    textLabel()->setTextAlignment(ui::TextAlignment::Center);
  }
}

}  // namespace quorlane

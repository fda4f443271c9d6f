#include "screens/cells/CheckboxCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace quorlane {

CheckboxCell::CheckboxCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  textLabel()->setFont(ui::Font::systemFontOfSize(17));
  checkbox_ = ui::make<ui::Switch>();
  contentView()->addSubview(checkbox_);
  // The recogniser lives as long as the row, which it reaches through this.
  addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapGesture_Activated(); }));
}

void CheckboxCell::tapGesture_Activated() { checkbox_->setOn(!checkbox_->isOn(), true); }

void CheckboxCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  ui::Size content = contentView()->bounds().size;
  ui::Size toggle = checkbox_->bounds().size;
  checkbox_->setFrame(
      {content.width - toggle.width - 10, (content.height - toggle.height) / 2, toggle.width, toggle.height});
  textLabel()->setFrame({10, 0, content.width - toggle.width - 20, content.height});
}

}  // namespace quorlane

/*
 * Attaches a check box to the row itself and places the caption to its right; setCheckBox swaps
 * the box and asks for a new layout, and layoutSubviews centres the box vertically at x 5.
 */
#include "screens/cells/SelectableCell.h"

#include "platform/ui/Label.h"
#include "screens/views/CheckBoxView.h"

namespace quorlane {

SelectableCell::SelectableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseCell(style, std::move(reuseIdentifier)) {
  // On the row itself, not its content view.
  setCheckBox(ui::make<CheckBoxView>());
}

void SelectableCell::setCheckBox(std::shared_ptr<CheckBoxView> checkBox) {
  if (checkBox_) checkBox_->removeFromSuperview();
  checkBox_ = std::move(checkBox);
  if (checkBox_) addSubview(checkBox_);
  setNeedsLayout();
}

void SelectableCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  ui::Size content = contentView()->bounds().size;
  // Without a box the label still leaves its room: 5 + 27 = 32, so the label starts at x 42.
  double boxRight = 5 + kCheckBoxSize;
  if (checkBox_) {
    checkBox_->setFrame({5, (height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize});
    boxRight = checkBox_->right();
  }
  textLabel()->setFrame({boxRight + 10, 0, content.width - boxRight - 10, content.height});
}

}  // namespace quorlane

/*
 * Places a fixed-width grey title label and a caller-supplied value view side by side using anchor
 * constraints; the title is centred vertically, while the value view stretches to the row's
 * trailing, top and bottom edges.
 */
#include "screens/views/KeyValueView.h"

#include "platform/ui/Label.h"

namespace quorlane {

KeyValueView::KeyValueView(const std::string& title, std::shared_ptr<ui::View> value, double height)
    : valueView_(std::move(value)), height_(height) {
  titleLabel_ = ui::make<ui::Label>();
  titleLabel_->setFont(ui::Font::systemFontOfSize(15));
  titleLabel_->setTextColor(ui::Color::grayColor());
  titleLabel_->setText(title);
  titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Both subviews stop translating autoresizing masks, so only the constraints below place them.
  valueView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(titleLabel_);
  addSubview(valueView_);
  auto row = anchors();
  auto titleEdges = titleLabel_->anchors();
  auto valueEdges = valueView_->anchors();
  // The value view is pinned to the row's top and bottom and also has a fixed height, so `height`
  // sets the row's own height.
  ui::LayoutConstraint::activateConstraints({
      titleEdges.widthAnchor().constraintEqualToConstant(kTitleWidth),
      titleEdges.leadingAnchor().constraintEqualToAnchor(row.leadingAnchor()),
      titleEdges.centerYAnchor().constraintEqualToAnchor(row.centerYAnchor()),
      // The value starts 10 points before the end of the title's column.
      valueEdges.leadingAnchor().constraintEqualToAnchor(titleEdges.trailingAnchor(), -10),
      valueEdges.topAnchor().constraintEqualToAnchor(row.topAnchor()),
      valueEdges.trailingAnchor().constraintEqualToAnchor(row.trailingAnchor()),
      valueEdges.bottomAnchor().constraintEqualToAnchor(row.bottomAnchor()),
      valueEdges.heightAnchor().constraintEqualToConstant(height),
  });
}

}  // namespace quorlane

/*
 * Lays out one custom button per value from top to bottom, each as tall as its wrapped text, and
 * tracks the selection by index. A tap finds the button's index, moves the selected image to it
 * and tells the delegate the value; setSelectedIndex changes only the images. heightForValues
 * totals the same row heights that createButtons uses.
 */
#include "screens/views/RadioGroup.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace quorlane {

namespace {
constexpr double kMargin = 10;
constexpr double kRowGap = 5;
constexpr double kMinimumRow = 30;
// Room the radio image and the gaps take from the text's width.
constexpr double kTextIndent = 52;

ui::Font optionFont() { return ui::Font::systemFontOfSize(14); }
}  // namespace

RadioGroup::RadioGroup(const ui::Rect& frame, std::vector<std::string> values)
    : ui::View(frame), values_(std::move(values)) {
  buttons_.reserve(values_.size());
  createButtons();
}

double RadioGroup::heightForValue(const std::string& value, double width) {
  // The text is measured in the width left after kTextIndent, allowing up to 999 points of height.
  double text = optionFont().sizeOfText(value, {width - kTextIndent, 999}).height;
  // Rows are at least 30 high; text needing 18 gives 30, and text needing 40 gives 46.
  return text < kMinimumRow ? kMinimumRow : text + 6;
}

double RadioGroup::heightForValues(const std::vector<std::string>& values, double width) {
  double height = kMargin;
  for (const auto& value : values) height += heightForValue(value, width) + kRowGap;
  // Example: two one-line values give 10 + (30 + 5) * 2 + 5 = 85.
  return height + kRowGap;
}

void RadioGroup::createButtons() {
  double y = kMargin;
  double width = frame().width();
  for (const auto& value : values_) {
    double h = heightForValue(value, width);
    // Each button spans the width less both margins; the next row starts h + 5 lower.
    auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{kMargin, y, width - 2 * kMargin, h});
    button->titleLabel()->setNumberOfLines(0);
    button->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrap);
    button->titleLabel()->setFont(optionFont());
    button->setImage(ui::Image::imageNamed("MNMRadioGroupUnselected.png"), ui::controlstate::Normal);
    button->setImage(ui::Image::imageNamed("MNMRadioGroupSelected.png"), ui::controlstate::Selected);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setTitle(value, ui::controlstate::Normal);
    button->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
    button->setTitleEdgeInsets({0, 10, 0, 0});
    // The group owns its buttons, so it outlives their actions.
    button->addTarget([this](ui::Control& tapped) { valuePressed(static_cast<ui::Button&>(tapped)); },
                      ui::controlevent::TouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
    y += h + kRowGap;
  }
}

void RadioGroup::valuePressed(const ui::Button& button) {
  auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](auto& b) { return b.get() == &button; });
  // A button that is not in this group is ignored.
  if (it == buttons_.end()) return;
  int index = int(it - buttons_.begin());
  // A tap on the option already selected changes nothing, and the delegate is not told again.
  if (index == selectedIndex_) return;
  // The range check covers kNoSelection and any out-of-range index stored by setSelectedIndex.
  if (selectedIndex_ >= 0 && selectedIndex_ < int(buttons_.size()))
    buttons_[size_t(selectedIndex_)]->setSelected(false);
  selectedIndex_ = index;
  (*it)->setSelected(true);
  // The delegate is held weakly; if it is gone, the selection still changes.
  if (auto delegate = delegate_.lock()) delegate->radioGroup_valueSelected(*this, values_[size_t(index)]);
}

void RadioGroup::setSelectedIndex(int index) {
  // Any index is stored as given; an out-of-range one unselects every button, and selectedValue
  // then returns nothing.
  selectedIndex_ = index;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(int(i) == index);
}

std::optional<std::string> RadioGroup::selectedValue() const {
  if (selectedIndex_ < 0 || selectedIndex_ >= int(values_.size())) return std::nullopt;
  return values_[size_t(selectedIndex_)];
}

}  // namespace quorlane

// The small shared views: radio groups, the progress bar, the dark top bar,
// form rows and headers.

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TextField.h"
#include "screens/ScreenFixture.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/CustomProgressView.h"
#include "screens/views/CustomShapedTextField.h"
#include "screens/views/KeyValueView.h"
#include "screens/views/RadioGroup.h"
#include "screens/views/TableHeaderView.h"
#include "screens/views/TopBar.h"

namespace quorlane {
namespace {

// Collects each value the group reports, in order.
class SelectionLog : public RadioGroupDelegate {
 public:
  void radioGroup_valueSelected(RadioGroup&, const std::string& value) override { values.push_back(value); }
  std::vector<std::string> values;
};

class SmallViewTest : public ScreenFixture {
 protected:
  // Every view in these tests is added to the content view of a root RecordingController.
  void SetUp() override { page = showAsRoot(std::make_shared<RecordingController>())->contentController()->view(); }
  std::shared_ptr<ui::View> page;
};

TEST_F(SmallViewTest, RadioGroupSelectsOneOptionAndReportsOnlyChanges) {
  // An empty group is 15 high, a single value 30, and a group holding that one value 50.
  EXPECT_EQ(RadioGroup::heightForValues({}, 300), 15);
  EXPECT_EQ(RadioGroup::heightForValue("Yes", 300), 30);
  EXPECT_EQ(RadioGroup::heightForValues({"Yes"}, 300), 50);
  std::string longText(400, 'x');
  // A space at every seventh position makes six-letter words, so the text can wrap inside 300
  // points and grow past 36.
  for (size_t i = 6; i < longText.size(); i += 7) longText[i] = ' ';
  EXPECT_GT(RadioGroup::heightForValue(longText, 300), 36);

  std::vector<std::string> values{"Printer on this network", "Windows share", "Bluetooth printer"};
  double height = RadioGroup::heightForValues(values, 300);
  auto group = ui::make<RadioGroup>(ui::Rect{10, 60, 300, height}, values);
  auto log = std::make_shared<SelectionLog>();
  group->setDelegate(log);
  page->addSubview(group);
  ASSERT_EQ(group->buttons().size(), 3u);
  // The buttons are inset 10 on each side, giving 300 - 20 = 280, and the second one starts at y
  // 45.
  EXPECT_EQ(group->buttons()[1]->frame(), (ui::Rect{10, 45, 280, 30}));
  EXPECT_EQ(group->selectedValue(), std::nullopt);

  ASSERT_TRUE(driver.tap("Windows share"));
  // The second tap on an already selected option reports nothing, and picking a new option
  // deselects the old one.
  ASSERT_TRUE(driver.tap("Windows share"));
  ASSERT_TRUE(driver.tap("Bluetooth printer"));
  EXPECT_EQ(log->values, (std::vector<std::string>{"Windows share", "Bluetooth printer"}));
  EXPECT_FALSE(group->buttons()[1]->isSelected());
  EXPECT_TRUE(group->buttons()[2]->isSelected());
  EXPECT_EQ(group->buttons()[2]->currentImage()->name(), "MNMRadioGroupSelected.png");

  // Setting the index in code reports nothing (the log stays at two), and an index past the
  // options clears every selection.
  group->setSelectedIndex(0);
  EXPECT_EQ(group->selectedValue(), "Printer on this network");
  group->setSelectedIndex(7);
  EXPECT_EQ(group->selectedValue(), std::nullopt);
  for (auto& button : group->buttons()) EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(log->values.size(), 2u);
}

TEST_F(SmallViewTest, ProgressMovesTheInnerBar) {
  auto progress = ui::make<CustomProgressView>(ui::Rect{20, 100, 200, 10});
  EXPECT_EQ(progress->completeView()->frame(), (ui::Rect{-200, 0, 200, 10}));
  // The inner bar is as wide as the bar and is shifted left by the part not yet done: 0.25 of 200
  // leaves 150 to go, so x is -150.
  for (auto [value, left] : {std::pair{0.25f, -150.0}, {0.0f, -200.0}, {1.0f, 0.0}}) {
    progress->setProgress(value);
    EXPECT_EQ(progress->completeView()->frame().x(), left);
  }
  EXPECT_EQ(progress->layer().cornerRadius(), 5);
}

TEST_F(SmallViewTest, TopBarKeepsItsPrintButtonAtTheRightEnd) {
  auto holder = ui::make<ui::View>(ui::Rect{0, 0, 320, 200});
  page->addSubview(holder);
  auto bar = TopBar::topBarWithSuperview(*holder);
  EXPECT_EQ(bar->frame(), (ui::Rect{0, 0, 320, 44}));
  // The bar is 44 high, and the 90-point print button ends 5 from the right edge: 320 - 95 = 225.
  EXPECT_EQ(bar->printButton()->frame(), (ui::Rect{225, 6, 90, 32}));
  EXPECT_EQ(driver.find("Print"), bar->printButton().get());
  holder->setFrame({0, 0, 375, 200});
  driver.runUntilIdle();
  EXPECT_EQ(bar->width(), 375);
  // After the holder widens, the bar follows it to 375 wide and the button keeps the same right
  // margin, at 280.
  EXPECT_EQ(bar->printButton()->frame().x(), 375 - 95);
}

TEST_F(SmallViewTest, FormRowsStackAndPlaceTheirValue) {
  auto stack = ui::make<ui::StackView>(ui::Rect{0, 100, 300, 0});
  auto email = ui::make<KeyValueView>("E-mail", ui::make<CustomShapedTextField>());
  // The empty caption and the explicit 43 set a row taller than the default 38; stacked, this row
  // starts at y 38.
  auto domain = ui::make<KeyValueView>("", ui::make<CustomShapedTextField>(), 43);
  stack->addArrangedSubview(email);
  stack->addArrangedSubview(domain);
  stack->setFrame({0, 100, 300, stack->intrinsicContentSize().height});
  page->addSubview(stack);
  driver.runUntilIdle();
  EXPECT_EQ(email->frame(), (ui::Rect{0, 0, 300, 38}));
  // The value view starts at 60, inside the 70-point title label, and the title is centred on half
  // the 38-point row.
  EXPECT_EQ(email->valueView()->frame(), (ui::Rect{60, 0, 240, 38}));
  EXPECT_EQ(email->titleLabel()->frame().x(), 0);
  EXPECT_EQ(email->titleLabel()->frame().width(), 70);
  EXPECT_EQ(email->titleLabel()->frame().center().y, 19);
  EXPECT_EQ(domain->frame(), (ui::Rect{0, 38, 300, 43}));

  CustomShapedTextField field({0, 0, 200, 31});
  ui::Rect text = field.textRectForBounds(field.bounds());
  EXPECT_EQ(field.editingRectForBounds(field.bounds()), text);
  ui::TextField plain({0, 0, 200, 31});
  plain.setBorderStyle(ui::TextBorderStyle::Line);
  // The shaped field edits in the same rect it draws text in, which is a line-bordered plain
  // field's text rect moved 8 right and 1 down.
  EXPECT_EQ(text, plain.textRectForBounds(plain.bounds()).offsetBy(8, 1));

  auto header = TableHeaderView::headerWithWidth(320, "Recent printers");
  EXPECT_EQ(header->frame(), (ui::Rect{0, 0, 320, 28}));
  // The title is inset 5 from the left yet keeps the full 320-point width of the 28-point header.
  EXPECT_EQ(header->titleLabel()->frame(), (ui::Rect{5, 0, 320, 28}));
  EXPECT_EQ(header->titleLabel()->text(), "Recent printers");
}

}  // namespace
}  // namespace quorlane

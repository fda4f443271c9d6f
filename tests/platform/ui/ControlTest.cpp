// Controls under real touches, text editing through the delegate and the
// tap recognisers' double-tap window on the Clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {
namespace {

class ControlTest : public UiFixture {
 protected:
  // Controls added here go into the driver's window, so they receive the driver's touches.
  View& root() { return driver.window(); }
};

TEST_F(ControlTest, ButtonActsOnTouchUpInsideWithinTheSlop) {
  auto button = Button::buttonWithType(ButtonType::System);
  button->setFrame({100, 100, 100, 40});
  button->setTitle("Print", controlstate::Normal);
  button->setTitle("Printing", controlstate::Highlighted);
  root().addSubview(button);
  std::vector<std::string> events;
  button->addTarget([&](Control&) { events.push_back("down"); }, controlevent::TouchDown);
  button->addTarget([&](Control&) { events.push_back("inside"); }, controlevent::TouchUpInside);
  button->addTarget([&](Control&) { events.push_back("outside"); }, controlevent::TouchUpOutside);

  driver.touchDown({150, 120});
  // Touch-down shows the Highlighted title.
  EXPECT_EQ(button->titleLabel()->text(), "Printing");
  // Still inside: within 70 points of the edge.
  driver.touchMove({150, 200});
  EXPECT_TRUE(button->isHighlighted());
  driver.touchUp({150, 200});
  driver.touchDown({150, 120});
  // y 200 is 60 points below the button's bottom edge at 140, inside the slop; y 300 is 160 points
  // below it, so the highlight goes and the touch-up counts as outside.
  driver.touchMove({150, 300});
  EXPECT_FALSE(button->isHighlighted());
  driver.touchUp({150, 300});
  EXPECT_EQ(events, (std::vector<std::string>{"down", "inside", "down", "outside"}));
  // Once the touch has ended, the title falls back to the Normal one.
  EXPECT_EQ(button->titleLabel()->text(), "Print");

  // Disabled buttons do nothing; hidden ones cannot be found.
  button->setEnabled(false);
  driver.tap(button.get());
  EXPECT_EQ(events.size(), 4u);
  button->setHidden(true);
  // The hidden button is not found by its title, so tap returns false.
  EXPECT_FALSE(driver.tap("Print"));
}

TEST_F(ControlTest, ButtonLooksFallBackToNormal) {
  Button button(ButtonType::Custom);
  button.setTitleColor(Color::redColor(), controlstate::Normal);
  button.setTitleColor(Color::blueColor(), controlstate::Selected);
  // Highlighted has no colour of its own and falls back to Normal's red, while Selected plus
  // Highlighted takes Selected's blue before falling back to Normal.
  EXPECT_EQ(button.titleColorForState(controlstate::Highlighted), Color::redColor());
  EXPECT_EQ(button.titleColorForState(controlstate::Selected | controlstate::Highlighted), Color::blueColor());
  // With no title set for any state, even the fallback gives no value.
  EXPECT_FALSE(button.titleForState(controlstate::Disabled).has_value());
}

// Records edits and can refuse them, like the address filter of a screen.
class DigitsOnly : public TextFieldDelegate {
 public:
  // Each proposed edit as a UTF-16 range plus its replacement text, recorded whether or not it is
  // refused.
  std::vector<std::pair<TextRange, std::string>> edits;
  int returns = 0;
  bool textField_shouldChangeCharactersInRange(TextField&, TextRange range, const std::string& s) override {
    edits.push_back({range, s});
    // Any replacement that contains x is refused and leaves the text unchanged.
    return s.find('x') == std::string::npos;
  }
  bool textFieldShouldReturn(TextField& field) override {
    ++returns;
    // Return ends editing and reports that the key was handled.
    field.resignFirstResponder();
    return true;
  }
};

TEST_F(ControlTest, TextFieldEditsGoThroughTheDelegateInUtf16Ranges) {
  auto field = std::make_shared<TextField>(Rect{20, 100, 200, 30});
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  root().addSubview(field);
  auto delegate = std::make_shared<DigitsOnly>();
  field->setDelegate(delegate);
  int keyboardShown = 0;
  auto observer = NotificationCenter::defaultCenter().addObserver(Application::KeyboardWillShowNotification, nullptr,
                                                                 [&](const Notification&) { ++keyboardShown; });
  // Typing with no focused field produces no edit, as the count of 3 below confirms.
  driver.type("ignored");  // nothing has focus yet
  ASSERT_TRUE(driver.tap(field.get()));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(keyboardShown, 1);
  driver.type("a\xF0\x9F\x98\x80");  // "a" and an emoji of two UTF-16 units
  driver.type("x");                  // refused
  driver.type("b");
  EXPECT_EQ(field->text(), "a\xF0\x9F\x98\x80" "b");
  ASSERT_EQ(delegate->edits.size(), 3u);
  // edits[2] is the b, inserted at unit 3 after one unit for the a and two for the emoji; the
  // refused x still took edits[1].
  EXPECT_EQ(delegate->edits[2].first, (TextRange{3, 0}));
  driver.deleteBackward();
  driver.deleteBackward();
  // The first backspace removes b at {3, 1}, and the second removes the whole emoji at {1, 2}
  // rather than half of it.
  EXPECT_EQ(delegate->edits.back().first, (TextRange{1, 2}));
  EXPECT_EQ(field->text(), "a");
  // The clear button edits too.
  Rect f = driver.frameInWindow(field.get());
  driver.touchDown({f.maxX() - 5, f.midY()});
  driver.touchUp({f.maxX() - 5, f.midY()});
  EXPECT_EQ(field->text(), "");
  // The clear button sits at the field's right end while editing, and its edit replaces the single
  // remaining unit.
  EXPECT_EQ(delegate->edits.back().first, (TextRange{0, 1}));
  driver.pressReturn();
  EXPECT_EQ(delegate->returns, 1);
  EXPECT_FALSE(field->isFirstResponder());
}

TEST(TextRangeTest, Utf16UnitsMapToUtf8BytesAndMalformedBytesCountOnce) {
  // Each case gives the UTF-16 length, the byte offset at which unit 1 starts, and the range
  // backspaceRange gives for the last character.
  struct Case {
    std::string text;
    size_t units;
    size_t offsetOfUnit1;
    TextRange backspace;
  };
  // Each 2-byte sequence is one unit, so in the second case unit 1 starts at byte 2. When the text
  // opens with the emoji, unit 1 is the second half of the pair and maps to the pair's first byte,
  // 0. Each stray or cut-off byte counts as one unit, so "a" plus two cut-off bytes makes 3 units,
  // and backspace removes only the last byte.
  const Case cases[] = {
      {"ab", 2, 1, {1, 1}},
      {"\xC3\xA9t\xC3\xA9", 3, 2, {2, 1}},                 // two-byte characters
      {"\xF0\x9F\x98\x80z", 3, 0, {2, 1}},                 // a pair is never split
      {"a\xF0\x9F\x98\x80", 3, 1, {1, 2}},
      {"a\xFF", 2, 1, {1, 1}},                            // a stray byte
      {"a\xF0\x9F", 3, 1, {2, 1}},                        // a cut-off character, byte by byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
    EXPECT_EQ(utf8Offset(c.text, 1), c.offsetOfUnit1) << c.text;
    EXPECT_EQ(backspaceRange(c.text, false), c.backspace) << c.text;
  }
}

TEST_F(ControlTest, NumberPadTakesDigitsAndSecureFieldsHideText) {
  auto field = std::make_shared<TextField>(Rect{20, 100, 200, 30});
  field->setKeyboardType(KeyboardType::NumberPad);
  field->setSecureTextEntry(true);
  root().addSubview(field);
  driver.tap(field.get());
  driver.type("12");
  driver.type("a");
  driver.type("3");
  // The number pad drops the letter a and keeps the digits on either side of it.
  EXPECT_EQ(field->text(), "123");
  EXPECT_EQ(field->displayText(), "\u2022\u2022\u2022");
  // Leaving the tree takes the focus away.
  field->removeFromSuperview();
  // Editing ends without any resign call.
  EXPECT_FALSE(field->isEditing());
}

class ChangeCounter : public TextViewDelegate {
 public:
  int changes = 0;
  void textViewDidChange(TextView&) override { ++changes; }
};

TEST_F(ControlTest, TextViewTakesLinesAndGrowsItsContent) {
  auto notes = std::make_shared<TextView>(Rect{0, 0, 200, 100});
  auto delegate = std::make_shared<ChangeCounter>();
  notes->setDelegate(delegate);
  root().addSubview(notes);
  driver.tap(notes.get());
  driver.type("first");
  driver.pressReturn();
  driver.type("second");
  EXPECT_EQ(notes->text(), "first\nsecond");
  // Three changes: one for each typed string and one for the return.
  EXPECT_EQ(delegate->changes, 3);
  double twoLines = notes->contentSize().height;
  for (int i = 0; i < 10; ++i) driver.pressReturn();
  EXPECT_GT(notes->contentSize().height, twoLines);
  notes->setEditable(false);
  notes->resignFirstResponder();
  driver.tap(notes.get());
  // Once the view is no longer editable, a tap does not start editing.
  EXPECT_FALSE(notes->isEditing());
}

TEST_F(ControlTest, SwitchAndSegmentsSendValueChanged) {
  auto toggle = std::make_shared<Switch>(Rect{10, 10, 0, 0});
  auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Color", "Mono"});
  segments->setFrame({10, 100, 200, 29});
  root().addSubview(toggle);
  root().addSubview(segments);
  int changes = 0;
  toggle->addTarget([&](Control&) { ++changes; }, controlevent::ValueChanged);
  segments->addTarget([&](Control&) { ++changes; }, controlevent::ValueChanged);
  // The zero size given in the frame has been replaced by the switch's fixed size.
  EXPECT_EQ(toggle->frame().size, Switch::kSize);
  toggle->setOn(true, true);
  // Setting the value from code sends no ValueChanged, so only the tap and the segment touch below
  // add to the count.
  EXPECT_EQ(changes, 0);
  driver.tap(toggle.get());
  EXPECT_FALSE(toggle->isOn());
  // The control is 200 wide from x 10, giving two 100-point segments, so x 160 falls in the second
  // one, index 1.
  driver.touchDown({160, 110});
  driver.touchUp({160, 110});
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  EXPECT_EQ(changes, 2);
}

TEST_F(ControlTest, SingleTapWaitsForTheDoubleTapToFail) {
  auto image = std::make_shared<View>(Rect{0, 0, 200, 200});
  root().addSubview(image);
  std::vector<std::string> seen;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("single"); });
  auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { seen.push_back("double"); });
  twice->setNumberOfTapsRequired(2);
  // The single-tap action is held back until the double-tap recogniser gives up.
  single->requireGestureRecognizerToFail(twice);
  image->addGestureRecognizer(single);
  image->addGestureRecognizer(twice);

  driver.tap(image.get());
  EXPECT_TRUE(seen.empty());
  // No second tap came by 0.4 s, so the double tap has failed and the single tap is reported.
  driver.advance(0.4);
  EXPECT_EQ(seen, std::vector<std::string>{"single"});

  seen.clear();
  driver.tap(image.get());
  driver.advance(0.1);
  driver.tap(image.get());
  driver.advance(1);
  // Two taps 0.1 s apart satisfy the double tap, and no single tap is reported.
  EXPECT_EQ(seen, std::vector<std::string>{"double"});
}

}  // namespace
}  // namespace quorlane::ui

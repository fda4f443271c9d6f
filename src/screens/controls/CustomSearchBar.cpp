/*
 * Implements the search bar's layout and event routing. initWithFrame wires the text field's
 * delegate and the text and Cancel targets to the bar through weak pointers. Each text field
 * callback is passed first to the display controller and then to the delegate. layoutSubviews
 * chooses between an idle look, with the icon and placeholder centred, and an active look, with
 * them at the left and Cancel shown. The choice depends on whether the field is editing or holds
 * text. Editing changes and Cancel animate that switch.
 */
#include "screens/controls/CustomSearchBar.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/controls/CustomSearchDisplayController.h"

namespace quorlane {

namespace {
constexpr double kFieldFontSize = 16;
}  // namespace

// Wiring happens here, not in the constructor, because it needs a pointer to the finished shared
// bar. Weak captures keep the field and button, which the bar owns, from holding the bar alive.
std::shared_ptr<CustomSearchBar> CustomSearchBar::initWithFrame(const ui::Rect& frame) {
  auto bar = ui::make<CustomSearchBar>(frame);
  bar->textField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(bar));
  std::weak_ptr<CustomSearchBar> weak = bar;
  bar->textField_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->textField_TextChanged();
      },
      ui::controlevent::EditingChanged);
  bar->cancelButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->cancelButton_Touched();
      },
      ui::controlevent::TouchUpInside);
  return bar;
}

CustomSearchBar::CustomSearchBar(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::rgb255(200, 200, 200));

  textFieldBg_ = ui::make<ui::View>();
  textFieldBg_->setBackgroundColor(ui::Color::whiteColor());
  textFieldBg_->layer().setCornerRadius(5);
  addSubview(textFieldBg_);

  textField_ = ui::make<ui::TextField>();
  textField_->setFont(ui::Font::systemFontOfSize(kFieldFontSize));
  textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  textField_->setReturnKeyType(ui::ReturnKeyType::Search);
  textField_->setAutocapitalization(false);
  textField_->setAutocorrection(false);
  textFieldBg_->addSubview(textField_);

  placeholderLabel_ = ui::make<ui::Label>();
  placeholderLabel_->setText("Search");
  placeholderLabel_->setBackgroundColor(ui::Color::clearColor());
  placeholderLabel_->setTextColor(ui::Color::lightGrayColor());
  placeholderLabel_->setFont(textField_->font());
  textFieldBg_->addSubview(placeholderLabel_);

  icon_ = ui::make<ui::ImageView>(ui::Image::imageNamed("SearchBar_Icon"));
  textFieldBg_->addSubview(icon_);

  cancelButton_ = ui::make<ui::Button>(ui::ButtonType::Custom);
  cancelButton_->setTitle("Cancel", ui::controlstate::Normal);
  cancelButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  ui::Color blue = ui::Color::rgb255(0, 122, 255);
  cancelButton_->setTitleColor(blue, ui::controlstate::Normal);
  cancelButton_->setTitleColor(blue.withAlpha(0.5), ui::controlstate::Highlighted);
  addSubview(cancelButton_);
}

const std::string& CustomSearchBar::text() const { return textField_->text(); }

void CustomSearchBar::setText(const std::string& text) {
  textField_->setText(text);
  textField_TextChanged();
}

const std::string& CustomSearchBar::placeholder() const { return placeholderLabel_->text(); }

void CustomSearchBar::setPlaceholder(const std::string& placeholder) {
  placeholderLabel_->setText(placeholder);
  // The placeholder's width sets the idle centring, so layout must rerun.
  setNeedsLayout();
}

void CustomSearchBar::setLeftView(std::shared_ptr<ui::View> view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void CustomSearchBar::setShowsCancelButton(bool shows) {
  showsCancelButton_ = shows;
  setNeedsLayout();
}

bool CustomSearchBar::enabled() const { return textField_->isEnabled(); }

void CustomSearchBar::setEnabled(bool enabled) {
  textField_->setEnabled(enabled);
  cancelButton_->setEnabled(enabled);
  // The left view follows the enabled state only when it is a control.
  if (auto control = std::dynamic_pointer_cast<ui::Control>(leftView_)) control->setEnabled(enabled);
}

bool CustomSearchBar::becomeFirstResponder() {
  // Asked as a tap on the field would ask.
  if (textFieldShouldBeginEditing(*textField_)) textField_->becomeFirstResponder();
  // Reports success even when the delegate refused to begin editing.
  return true;
}

bool CustomSearchBar::resignFirstResponder() {
  textField_->resignFirstResponder();
  return true;
}

void CustomSearchBar::layoutSubviews() {
  ui::View::layoutSubviews();
  const double W = width(), H = height();
  double leading = 0;
  if (leftView_) {
    leftView_->setOrigin({4, (H - leftView_->height()) / 2});
    // The field background starts at leading + 8, i.e. 4 points past the left view's right edge.
    leading = leftView_->right() - 4;
  }
  double right = W;
  // Text held in an unfocused bar still counts, so Cancel stays shown and the icon stays at the
  // left.
  bool editingOrHeld = textField_->isEditing() || !textField_->text().empty();
  if (showsCancelButton_ && editingOrHeld) {
    // With W = 320 and no left view, Cancel sits at x = 260 and the field background is 320 - 60 -
    // 16 = 244 wide.
    cancelButton_->setFrame({W - kCancelWidth, 0, 56, H});
    cancelButton_->setAlpha(1);
    right = W - kCancelWidth;
  } else {
    // Parked just past the right edge and transparent, so animateLayout slides and fades it in.
    cancelButton_->setFrame({W, 0, 56, H});
    cancelButton_->setAlpha(0);
  }
  textFieldBg_->setFrame({leading + 8, 8, right - leading - 16, H - 16});
  const double w = textFieldBg_->width(), h = textFieldBg_->height();
  const ui::Size iconSize = icon_->size();
  // The text begins 8 points after the icon's width, leaving room for the icon drawn at the left.
  textField_->setFrame({iconSize.width + 8, 4, w - iconSize.width - 8, h - 7});
  const ui::Rect field = textField_->frame();
  if (!editingOrHeld) {
    // Icon and placeholder sit centred as one group.
    double textWidth =
        ui::Font::fontWithName(placeholderLabel_->font().fontName(), kFieldFontSize).widthOfText(placeholderLabel_->text());
    // With w = 304, a 14-point icon and 50 points of placeholder text: (304 - 14 - 50 - 4) / 2 =
    // 118, truncated to whole points.
    icon_->setOrigin({std::trunc((w - iconSize.width - textWidth - 4) / 2), (h - iconSize.height) / 2});
    placeholderLabel_->setFrame({icon_->right() + 4, field.y() - 1, textWidth, field.height()});
  } else {
    icon_->setOrigin({4, (h - iconSize.height) / 2});
    placeholderLabel_->setFrame({icon_->right() + 4, field.y() - 1, field.width(), field.height()});
  }
}

void CustomSearchBar::animateLayout() {
  ui::View::animateWithDuration(kLayoutAnimation, [this] { layoutSubviews(); });
}

void CustomSearchBar::cancelButton_Touched() {
  // Holds the bar alive while the text callbacks run, in case they drop the last other reference.
  auto keep = shared();
  setText("");
  // Resigning ends editing, and textFieldDidEndEditing animates the layout; a bar not being edited
  // animates here instead, after its text is cleared.
  if (textField_->isEditing()) {
    textField_->resignFirstResponder();
  } else {
    animateLayout();
  }
}

void CustomSearchBar::textField_TextChanged() {
  auto keep = shared();
  const std::string text = textField_->text();
  // The field draws no placeholder of its own; this label stands in and hides once there is text.
  placeholderLabel_->setHidden(!text.empty());
  if (auto controller = controller_.lock()) controller->searchBar_textDidChange(*this, text);
  if (auto delegate = delegate_.lock()) delegate->searchBar_textDidChange(*this, text);
}

bool CustomSearchBar::textFieldShouldBeginEditing(ui::TextField&) {
  // The controller's answer is ignored; only the delegate can refuse, and a missing delegate
  // allows.
  if (auto controller = controller_.lock()) controller->searchBarShouldBeginEditing(*this);
  auto delegate = delegate_.lock();
  return !delegate || delegate->searchBarShouldBeginEditing(*this);
}

void CustomSearchBar::textFieldDidBeginEditing(ui::TextField&) {
  animateLayout();
  if (auto delegate = delegate_.lock()) delegate->searchBarTextDidBeginEditing(*this);
}

bool CustomSearchBar::textFieldShouldEndEditing(ui::TextField&) {
  // As when beginning, only the delegate's answer decides.
  if (auto controller = controller_.lock()) controller->searchBarShouldEndEditing(*this);
  auto delegate = delegate_.lock();
  return !delegate || delegate->searchBarShouldEndEditing(*this);
}

void CustomSearchBar::textFieldDidEndEditing(ui::TextField&) {
  animateLayout();
  if (auto delegate = delegate_.lock()) delegate->searchBarTextDidEndEditing(*this);
}

bool CustomSearchBar::textFieldShouldReturn(ui::TextField&) {
  auto keep = shared();
  // Like the other events, the search is reported to the controller before the delegate.
  if (auto controller = controller_.lock()) controller->searchBarSearchButtonClicked(*this);
  if (auto delegate = delegate_.lock()) delegate->searchBarSearchButtonClicked(*this);
  return false;
}

}  // namespace quorlane

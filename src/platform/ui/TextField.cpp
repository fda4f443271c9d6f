/*
 * Single-line text input. A tap starts editing by making the field first responder. Becoming and
 * resigning first responder flip the editing flag, tell the delegate, send control events and post
 * keyboard notifications. Typing, backspace and clearing all pass through edit, which lets the
 * delegate veto the change, replaces the range and sends EditingChanged. A whole-text selection
 * flag decides where inserts and backspaces act. draw paints the border, the text or placeholder,
 * the selection tint, the caret and the clear button, using the same rectangles as touch handling.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Painter.h"

namespace quorlane::ui {

namespace {
constexpr double kTextInset = 7;
const Color kPlaceholderColor = Color::white(0.7);

// Number pads accept digits only, and decimal pads also accept '.' and ','. The whole string is
// checked, so a multi-character insert with one bad character is dropped entirely. Other keyboards
// accept anything.
bool acceptedBy(KeyboardType type, const std::string& text) {
  if (type == KeyboardType::NumberPad) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
  }
  if (type == KeyboardType::DecimalPad) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == '.' || c == ','; });
  }
  return true;
}

// One bullet per character of the hidden text.
std::string bullets(const std::string& text) {
  std::string out;
  // The bullet count follows utf16Length, the same measure clear uses for its range.
  for (size_t i = 0, n = utf16Length(text); i < n; ++i) out += "\u2022";
  return out;
}

void postKeyboard(const char* name) {
  ValueDict info;
  // Listeners get the fixed application keyboard height, not a measured one.
  info["height"] = Value(Application::kKeyboardHeight);
  NotificationCenter::defaultCenter().post(name, nullptr, info);
}
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(std::string text) {
  text_ = std::move(text);
  // Setting text drops any whole-text selection.
  allSelected_ = false;
  setNeedsDisplay();
}
void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}
void TextField::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}
void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}
void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}
void TextField::setBorderStyle(TextBorderStyle style) {
  borderStyle_ = style;
  setNeedsDisplay();
}
void TextField::setClearButtonMode(TextFieldViewMode mode) {
  clearButtonMode_ = mode;
  setNeedsDisplay();
}
void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  setNeedsDisplay();
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::canResignFirstResponder() const {
  auto d = delegate_.lock();
  // Without a delegate the field always lets go; the const_cast only gives the delegate a
  // non-const reference.
  return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
  // keep holds a reference to the field while delegate calls and actions run, since they may drop
  // the last other one.
  auto keep = shared();
  editing_ = true;
  allSelected_ = false;
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(controlevent::EditingDidBegin);
  postKeyboard(Application::KeyboardWillShowNotification);
  setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
  auto keep = shared();
  editing_ = false;
  allSelected_ = false;
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(controlevent::EditingDidEnd);
  postKeyboard(Application::KeyboardWillHideNotification);
  setNeedsDisplay();
}

void TextField::touchesEnded(const Touch& touch) {
  auto keep = shared();
  Control::touchesEnded(touch);
  // Only a touch that ends inside the field counts. While editing, a tap on the clear button
  // clears and any other tap does nothing; otherwise the delegate may refuse before editing
  // begins.
  if (!isEnabled() || !bounds().contains(touch.locationInView(this))) return;
  if (editing_) {
    if (showsClearButton() && clearButtonRectForBounds(bounds()).contains(touch.locationInView(this))) clear();
    return;
  }
  auto d = delegate_.lock();
  if (d && !d->textFieldShouldBeginEditing(*this)) return;
  becomeFirstResponder();
}

bool TextField::edit(TextRange range, const std::string& replacement) {
  auto keep = shared();
  // A delegate refusal leaves the text unchanged and returns false, and no event is sent.
  if (auto d = delegate_.lock(); d && !d->textField_shouldChangeCharactersInRange(*this, range, replacement)) {
    return false;
  }
  text_ = replacingRange(text_, range, replacement);
  allSelected_ = false;
  setNeedsDisplay();
  sendActionsForControlEvents(controlevent::EditingChanged);
  return true;
}

void TextField::insertText(const std::string& text) {
  if (!editing_ || text.empty() || !acceptedBy(keyboardType_, text)) return;
  // insertionRange chooses the range from the selection flag, so a whole-text selection can be
  // replaced by the typed text.
  edit(insertionRange(text_, allSelected_), text);
}

void TextField::deleteBackward() {
  // Backspace on empty text does nothing, even while editing.
  if (!editing_ || text_.empty()) return;
  edit(backspaceRange(text_, allSelected_), "");
}

void TextField::insertNewline() {
  if (!editing_) return;
  auto keep = shared();
  auto d = delegate_.lock();
  // EditingDidEndOnExit is sent when there is no delegate or the delegate agrees; the field does
  // not resign first responder here.
  if (!d || d->textFieldShouldReturn(*this)) sendActionsForControlEvents(controlevent::EditingDidEndOnExit);
}

void TextField::selectAll() {
  if (!editing_) return;
  // Select-all on an empty field leaves nothing selected.
  allSelected_ = !text_.empty();
  setNeedsDisplay();
}

void TextField::clear() {
  if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return;
  // Clearing goes through edit, so the delegate is asked twice: once whether to clear and once
  // whether to change the characters.
  if (!text_.empty()) edit({0, utf16Length(text_)}, "");
}

bool TextField::showsClearButton() const {
  // Empty text never shows the clear button, whatever the mode.
  if (text_.empty()) return false;
  switch (clearButtonMode_) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Never: break;
  }
  return false;
}

Rect TextField::clearButtonRectForBounds(const Rect& b) const {
  return {b.maxX() - kClearButtonWidth, b.minY(), kClearButtonWidth, b.height()};
}

Rect TextField::textRectForBounds(const Rect& b) const {
  double inset = borderStyle_ == TextBorderStyle::None ? 0 : kTextInset;
  Rect r = b.insetBy(inset, 0);
  // While the clear button shows, the text box gives up its width so the text does not run under
  // it.
  if (showsClearButton()) r.size.width = std::max(0.0, r.width() - kClearButtonWidth);
  return r;
}

Rect TextField::editingRectForBounds(const Rect& b) const { return textRectForBounds(b); }

void TextField::draw(Painter& painter, const Rect& rect) {
  switch (borderStyle_) {
    case TextBorderStyle::Line: painter.strokeRect(rect, Color::blackColor(), 1); break;
    case TextBorderStyle::Bezel: painter.strokeRect(rect, Color::grayColor(), 1); break;
    case TextBorderStyle::RoundedRect:
      painter.fillRect(rect, Color::whiteColor(), 5);
      painter.strokeRect(rect, Color::white(0.8), 1, 5);
      break;
    case TextBorderStyle::None: break;
  }
  Rect box = editing_ ? editingRectForBounds(rect) : textRectForBounds(rect);
  TextStyle style;
  style.font = font_;
  style.alignment = alignment_;
  // Only Top alignment turns off vertical centring.
  style.centerVertically = verticalAlignment_ != ContentVerticalAlignment::Top;
  std::string shown = secure_ ? bullets(text_) : text_;
  if (shown.empty()) {
    style.color = kPlaceholderColor;
    // While editing, the placeholder uses the editing box; otherwise placeholderRectForBounds
    // places it.
    painter.drawText(placeholder_, editing_ ? box : placeholderRectForBounds(rect), style);
  } else {
    if (allSelected_) {
      // The tint spans the text's width, capped at the box, and is one line tall around the box's
      // middle.
      double w = std::min(box.width(), font_.widthOfText(shown));
      painter.fillRect({box.minX(), box.midY() - font_.lineHeight() / 2, w, font_.lineHeight()},
                       tintColor().withAlpha(0.25));
    }
    // A disabled field draws its text with alpha 0.44.
    style.color = isEnabled() ? textColor_ : textColor_.withAlpha(0.44);
    painter.drawText(shown, box, style);
  }
  // The caret is 2 points wide and one line tall, placed one point past the text's width, which is
  // capped at the box, or one point in from the box's left edge when empty.
  if (editing_) {
    // The caret after the text.
    double x = box.minX() + std::min(box.width(), shown.empty() ? 0.0 : font_.widthOfText(shown)) + 1;
    double h = font_.lineHeight();
    painter.fillRect({x, box.midY() - h / 2, 2, h}, tintColor());
  }
  if (showsClearButton()) {
    Rect c = clearButtonRectForBounds(rect);
    // A 16-point grey circle centred in the clear-button strip, with a white cross 6 points across
    // inside it.
    Rect dot{c.midX() - 8, c.midY() - 8, 16, 16};
    painter.fillEllipse(dot, Color::white(0.7));
    painter.drawLine({dot.minX() + 5, dot.minY() + 5}, {dot.maxX() - 5, dot.maxY() - 5}, Color::whiteColor(), 1.5);
    painter.drawLine({dot.maxX() - 5, dot.minY() + 5}, {dot.minX() + 5, dot.maxY() - 5}, Color::whiteColor(), 1.5);
  }
}

std::string TextField::displayText() const {
  // Secure text stays as bullets here too, and an empty field falls back to its placeholder.
  if (!text_.empty()) return secure_ ? bullets(text_) : text_;
  if (!placeholder_.empty()) return placeholder_;
  return View::displayText();
}

}  // namespace quorlane::ui

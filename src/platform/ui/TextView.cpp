/*
 * A scroll view that shows word-wrapped text and keeps its content height matched to that text. A
 * tap, if the view is editable and the delegate agrees, makes it first responder. The responder
 * callbacks switch editing_, and the keyboard methods then act only while it is set. Each keyboard
 * edit goes through edit(), which asks the delegate, splices the text through the TextRange
 * helpers, clears select-all, resizes the content and reports the change. setText skips the
 * delegate entirely.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/Painter.h"

namespace quorlane::ui {

TextView::TextView(const Rect& frame) : ScrollView(frame) {
  setBackgroundColor(Color::whiteColor());
  setAlwaysBounceVertical(true);
}

void TextView::setText(std::string text) {
  text_ = std::move(text);
  allSelected_ = false;
  updateContentSize();
}

void TextView::setFont(Font font) {
  font_ = std::move(font);
  updateContentSize();
}

void TextView::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextView::updateContentSize() {
  // The text wraps to the view's width minus the inset on both sides. The content width is the
  // view's own width, so only vertical scrolling happens.
  double inner = std::max(0.0, width() - 2 * kTextInset);
  // Empty text still reserves one line. With a line height of 14, the content height is 14 + 2 * 8
  // = 30.
  Size s = text_.empty() ? Size{0, font_.lineHeight()} : font_.sizeOfText(text_, {inner, 0});
  setContentSize({width(), s.height + 2 * kTextInset});
  setNeedsDisplay();
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // A width change after layout rewraps the text, so the content height is computed again.
  updateContentSize();
}

void TextView::touchesEnded(const Touch& touch) {
  ScrollView::touchesEnded(touch);
  // ScrollView sees the touch first. Taps on a view that is read-only or already editing stop
  // here.
  if (!editable_ || editing_) return;
  // Holds this view alive while the delegate runs, since the delegate may remove it.
  auto keep = shared();
  auto d = delegate_.lock();
  if (d && !d->textViewShouldBeginEditing(*this)) return;
  becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
  editing_ = true;
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
  setNeedsDisplay();
}

void TextView::didResignFirstResponder() {
  editing_ = false;
  allSelected_ = false;
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
  setNeedsDisplay();
}

void TextView::edit(TextRange range, const std::string& replacement) {
  auto keep = shared();
  auto d = delegate_.lock();
  // A refusal leaves the text and the selection as they were, and textViewDidChange is not sent.
  if (d && !d->textView_shouldChangeTextInRange(*this, range, replacement)) return;
  text_ = replacingRange(text_, range, replacement);
  // Any accepted edit ends select-all, so the next keystroke appends instead of replacing
  // everything.
  allSelected_ = false;
  updateContentSize();
  if (d) d->textViewDidChange(*this);
}

void TextView::insertText(const std::string& text) {
  // Empty input never reaches the delegate.
  if (editing_ && !text.empty()) edit(insertionRange(text_, allSelected_), text);
}

void TextView::deleteBackward() {
  if (editing_ && !text_.empty()) edit(backspaceRange(text_, allSelected_), "");
}

// Return goes through the same path as typing, so the delegate can refuse a newline.
void TextView::insertNewline() { insertText("\n"); }

void TextView::selectAll() {
  // Select-all is only marked when there is text to select.
  if (editing_) allSelected_ = !text_.empty();
  setNeedsDisplay();
}

void TextView::draw(Painter& painter, const Rect&) {
  // The box spans the whole content height, not just the visible part, so the text scrolls with
  // the content.
  Rect box{kTextInset, kTextInset, std::max(0.0, width() - 2 * kTextInset), contentSize().height - 2 * kTextInset};
  // The selection is drawn as a translucent wash of the tint over the whole text box.
  if (allSelected_) painter.fillRect(box, tintColor().withAlpha(0.25));
  TextStyle style;
  style.font = font_;
  style.color = textColor_;
  style.numberOfLines = 0;
  style.lineBreakMode = LineBreakMode::WordWrap;
  style.centerVertically = false;
  painter.drawText(text_, box, style);
}

}  // namespace quorlane::ui

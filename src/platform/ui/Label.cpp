/*
 * Holds a label's text and style, with every setter asking for redisplay, and turns them into one
 * TextStyle at draw time. Single-line labels that opt in shrink their font to fit the width, down
 * to the minimum scale factor. sizeThatFits measures one line up to a cap, or wraps text within
 * the given width. A disabled label draws at reduced alpha.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf8.h"
#include "platform/ui/Device.h"
#include "platform/ui/Painter.h"

namespace quorlane::ui {

namespace {
// A disabled label draws its text at this strength.
constexpr double kDisabledAlpha = 0.44;
}  // namespace

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
  text_ = std::move(text);
  setNeedsDisplay();
}
void Label::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}
void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}
void Label::setHighlightedTextColor(std::optional<Color> color) {
  highlightedTextColor_ = color;
  setNeedsDisplay();
}
void Label::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay();
}
void Label::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}
void Label::setNumberOfLines(int lines) {
  // Negative counts become 0, which sizeThatFits treats as no height cap.
  numberOfLines_ = std::max(0, lines);
  setNeedsDisplay();
}
void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}
void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjustsFontSize_ = adjusts;
  setNeedsDisplay();
}
void Label::setMinimumScaleFactor(double factor) {
  // Clamped to the range 0 to 1; a factor of 0 makes fittedFont use 0.1 as the floor.
  minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
  setNeedsDisplay();
}
void Label::setShadowColor(std::optional<Color> color) {
  shadowColor_ = color;
  setNeedsDisplay();
}
void Label::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

// Shrinks only when all three conditions hold. A 17 pt text measuring 240 points in a 200-wide
// label scales by 200/240 to about 14.2 pt; with a minimum of 0.5 it never goes below 8.5 pt.
Font Label::fittedFont() const {
  double width = bounds().width();
  if (!adjustsFontSize_ || numberOfLines_ != 1 || width <= 0) return font_;
  const double smallest = minimumScaleFactor_ > 0 ? minimumScaleFactor_ : 0.1;
  // Measured as far as the line shows at the smallest size: a longer text
  // gets that size anyway.
  const auto cut = font_.fontWithSize(font_.pointSize() * smallest).cutToLine(text_, width, kEllipsis);
  double full = font_.widthOfText(cut ? *cut : text_);
  if (full <= width) return font_;
  double scale = std::max(smallest, width / full);
  return font_.fontWithSize(font_.pointSize() * scale);
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  if (numberOfLines_ == 1) {
    // Measured as far as the width asked for or the screen's longer side
    // shows: no caller makes a line wider.
    const Rect screen = Device::current().screenBounds();
    const auto cut =
        font_.cutToLine(text_, std::max({size.width, screen.width(), screen.height()}), kEllipsis);
    return {std::ceil(font_.widthOfText(cut ? *cut : text_)), std::ceil(font_.lineHeight())};
  }
  // Zero lines means no height cap; three lines at a 20-point line height cap the height at 60. A
  // width of zero or less is passed on as 0.
  double maxHeight = numberOfLines_ == 0 ? 0 : numberOfLines_ * font_.lineHeight();
  Size s = font_.sizeOfText(text_, {size.width > 0 ? size.width : 0, maxHeight});
  return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::draw(Painter& painter, const Rect& rect) {
  TextStyle style;
  style.font = fittedFont();
  // The highlighted colour is used only while highlighted and only when one is set.
  style.color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
  // The alpha is scaled rather than replaced: opaque black draws at alpha 0.44, and a colour at
  // 0.5 draws at 0.22.
  if (!enabled_) style.color = style.color.withAlpha(style.color.alpha() * kDisabledAlpha);
  style.alignment = alignment_;
  style.lineBreakMode = lineBreakMode_;
  style.numberOfLines = numberOfLines_;
  style.shadowColor = shadowColor_;
  style.shadowOffset = shadowOffset_;
  painter.drawText(text_, rect, style);
}

}  // namespace quorlane::ui

/*
 * Declares a View subclass that stores a string with its drawing attributes: font, text colour and
 * an optional highlighted colour, enabled and highlighted flags, alignment, line count and
 * line-break mode, optional shrinking of the font to fit the width, and an optional shadow colour
 * with an offset. Sizing goes through sizeThatFits; intrinsicContentSize just asks it about a zero
 * size, and displayText reports the stored string unchanged.
 */
#pragma once
// A read-only text, one line by default, vertically centred in its bounds.

#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

class Label : public View {
 public:
  explicit Label(const Rect& frame = {});
  const char* className() const override { return "Label"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many lines as the text needs.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts);
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor);
  std::optional<Color> shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);

  // The font the text is drawn in: smaller than font() when it shrinks to fit.
  Font fittedFont() const;

  Size sizeThatFits(Size size) const override;
  // The natural size is whatever sizeThatFits answers for a zero proposal, so any change to how
  // sizeThatFits treats a zero width or height changes this too.
  Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override { return text_; }

 private:
  std::string text_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::blackColor();
  // Empty means no separate colour was set for the highlighted state; the getter hands the
  // optional back as is.
  std::optional<Color> highlightedTextColor_;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
  TextAlignment alignment_ = TextAlignment::Left;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  int numberOfLines_ = 1;
  double minimumScaleFactor_ = 0;
  bool adjustsFontSize_ = false;
  bool enabled_ = true;
  bool highlighted_ = false;
};

}  // namespace quorlane::ui

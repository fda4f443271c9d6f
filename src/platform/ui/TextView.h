/*
 * Declares a multi-line text view built on ScrollView. Text, font and colour setters resize or
 * redraw it. Keyboard input arrives through the Responder overrides, and a weak delegate can veto
 * the start of editing and each change. editing_ is set only by the first-responder callbacks, so
 * it tells whether keystrokes are accepted.
 */
#pragma once
// Multi-line text that scrolls, editable when asked: Return starts a new line.

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextViewDelegate.h"

namespace quorlane::ui {

class TextView : public ScrollView {
 public:
  explicit TextView(const Rect& frame = {});
  const char* className() const override { return "TextView"; }
  // Applied on all four sides, both when the content size is computed and when the text is drawn.
  static constexpr double kTextInset = 8;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const { return editing_; }

  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void insertNewline() override;
  void selectAll() override;

  // A read-only view cannot take keyboard focus.
  bool canBecomeFirstResponder() const override { return editable_; }
  void touchesEnded(const Touch& touch) override;
  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override { return text_; }

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  // Every keyboard change passes through here; setText does not.
  void edit(TextRange range, const std::string& replacement);
  void updateContentSize();

  std::string text_;
  // Smaller than TextField's default of 17.
  Font font_ = Font::systemFontOfSize(12);
  Color textColor_ = Color::blackColor();
  std::weak_ptr<TextViewDelegate> delegate_;
  bool editable_ = true;
  bool editing_ = false;
  // Set by selectAll and cleared by any edit, by setText and when editing ends. While it is set,
  // typing or Backspace replaces the whole text.
  bool allSelected_ = false;
};

}  // namespace quorlane::ui

#pragma once
// A one-line editable text. A tap makes it the first responder; typed text,
// deletes, pastes and the clear button go through the delegate's
// shouldChangeCharactersInRange before they change the text.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"

namespace quorlane::ui {

class TextField : public Control {
 public:
  explicit TextField(const Rect& frame = {});
  const char* className() const override { return "TextField"; }

  // Width of the clear button at the right edge.
  static constexpr double kClearButtonWidth = 30;

  const std::string& text() const { return text_; }
  // Sets the text without asking the delegate (as a program does).
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style);
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode);
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  // Kept for the screens that set them; they change nothing here.
  bool autocorrection() const { return autocorrection_; }
  void setAutocorrection(bool on) { autocorrection_ = on; }
  bool autocapitalization() const { return autocapitalization_; }
  void setAutocapitalization(bool on) { autocapitalization_ = on; }
  ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment) { verticalAlignment_ = alignment; }

  std::weak_ptr<TextFieldDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const { return editing_; }

  // Editing as the keyboard drives it.
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void insertNewline() override;
  void selectAll() override;
  void paste(const std::string& text) { insertText(text); }
  // The clear button's action.
  void clear();

  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
  Rect clearButtonRectForBounds(const Rect& bounds) const;

  bool canBecomeFirstResponder() const override;
  bool canResignFirstResponder() const override;
  void touchesEnded(const Touch& touch) override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  bool showsClearButton() const;
  // Replaces `range` with `replacement` if the delegate agrees.
  bool edit(TextRange range, const std::string& replacement);

  std::string text_;
  std::string placeholder_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool secure_ = false;
  bool autocorrection_ = true;
  bool autocapitalization_ = true;
  bool editing_ = false;
  bool allSelected_ = false;
};

}  // namespace quorlane::ui

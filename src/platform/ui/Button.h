/*
 * Declares Button, a Control that keeps one map per look, keyed by exact ControlState, and
 * resolves every getter through one shared fallback. Its Label and ImageView are made in the
 * constructor and handed out through accessors, so callers can style them directly.
 */
#pragma once
// A tappable title and image with per-state looks. A state that has no look
// of its own uses the normal one.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace quorlane::ui {

class ImageView;
class Label;

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = {});
  static std::shared_ptr<Button> buttonWithType(ButtonType type);
  const char* className() const override { return "Button"; }

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, ControlState state);
  std::optional<std::string> titleForState(ControlState state) const;
  void setTitleColor(std::optional<Color> color, ControlState state);
  Color titleColorForState(ControlState state) const;
  void setImage(std::shared_ptr<const Image> image, ControlState state);
  std::shared_ptr<const Image> imageForState(ControlState state) const;
  void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state);
  std::shared_ptr<const Image> backgroundImageForState(ControlState state) const;

  // Answers the look for the state the control is in now, with the same fallbacks as the ForState
  // getters.
  std::optional<std::string> currentTitle() const { return titleForState(state()); }
  std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }

  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
  ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment);
  // Only custom buttons read this, and a new value shows at the next state change or setter call.
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }

  Size sizeThatFits(Size size) const override;
  // Same as sizeThatFits with a zero offer, which that method ignores anyway.
  Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
  void layoutSubviews() override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override;

 protected:
  void stateDidChange() override;

 private:
  // Tries the exact state, then Selected when the state includes it, then Normal; it answers empty
  // when none of these is set.
  template <class T>
  static std::optional<T> lookup(const std::map<ControlState, T>& table, ControlState state);
  // Pushes the current state's title, colour and image into the subviews and asks for layout.
  void refresh();

  // Set at construction; no setter changes it.
  ButtonType type_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  // Entries hold only what was set. Absent states borrow through lookup, and setting a null value
  // erases the entry.
  std::map<ControlState, std::string> titles_;
  std::map<ControlState, Color> titleColors_;
  std::map<ControlState, std::shared_ptr<const Image>> images_;
  std::map<ControlState, std::shared_ptr<const Image>> backgroundImages_;
  EdgeInsets titleInsets_;
  EdgeInsets imageInsets_;
  EdgeInsets contentInsets_;
  ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
  bool adjustsImageWhenHighlighted_ = true;
};

}  // namespace quorlane::ui

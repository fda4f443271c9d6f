#pragma once
// A white rounded button with its own centred label (and an optional image
// above it). The label shows the same text in every state; a pressed button
// turns light grey.

#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace quorlane {

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class RoundRectButton : public ui::Button {
 public:
  static constexpr double kCornerRadius = 5;

  // The frame may be empty when constraints size the button later.
  explicit RoundRectButton(const ui::Rect& frame = {});
  const char* className() const override { return "RoundRectButton"; }

  const std::shared_ptr<ui::Label>& buttonLabel() const { return buttonLabel_; }
  // Null until an image is set.
  const std::shared_ptr<ui::ImageView>& buttonImageView() const { return buttonImageView_; }

  void setFrame(const ui::Rect& frame) override;
  // The state is ignored: every state shows the text.
  void setTitle(const std::string& title, ui::ControlState state);
  // The state is ignored: every state shows the image.
  void setImage(std::shared_ptr<const ui::Image> image, ui::ControlState state);
  void setEnabled(bool enabled) override;
  void layoutSubviews() override;
  std::string displayText() const override;

  // An image of the button's size: `color` inside the rounded outline.
  std::shared_ptr<const ui::Image> imageWithColor(const ui::Color& color) const;

 private:
  void initInstanceForMainMenu();

  std::shared_ptr<ui::Label> buttonLabel_;
  std::shared_ptr<ui::ImageView> buttonImageView_;
};

}  // namespace quorlane

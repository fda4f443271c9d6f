#pragma once
// A blue text button (with an optional image) that fades to half strength
// while pressed or disabled. Its title may be set from any thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

namespace quorlane {

namespace ui {
class ImageView;
}

class AlphaButton : public ui::Button {
 public:
  explicit AlphaButton(const ui::Rect& frame = {});
  const char* className() const override { return "AlphaButton"; }

  // The image shown now.
  std::shared_ptr<const ui::Image> image() const;
  // The normal-state image.
  void setImage(std::shared_ptr<const ui::Image> image);
  void setImage(std::shared_ptr<const ui::Image> image, ui::ControlState state);

  // The normal-state title.
  std::optional<std::string> title() const { return titleForState(ui::controlstate::Normal); }
  // Sets the normal-state title on the main thread, later.
  void setTitle(std::string title);
  using ui::Button::setTitle;

  void layoutSubviews() override;
  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;

 private:
  void initInstance();
  // Fades the title, and the image with it when `state` has no image of its own.
  void applyAlpha(ui::ControlState state);
  void showCurrentImage();

  std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace quorlane

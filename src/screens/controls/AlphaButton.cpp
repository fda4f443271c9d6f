/*
 * Makes a custom button that draws its image in a private centred image view under the title and
 * hides the platform's own image view. Highlight and enable changes run applyAlpha, which fades
 * the title and either fades the same image or swaps in the state's own image. setTitle defers to
 * the main thread.
 */
#include "screens/controls/AlphaButton.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace quorlane {

AlphaButton::AlphaButton(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) { initInstance(); }

void AlphaButton::initInstance() {
  imageView_ = ui::make<ui::ImageView>();
  imageView_->setContentMode(ui::ContentMode::Center);
  addSubview(imageView_);
  // Keeps the title above the image view added just before, so the text draws over the image.
  bringSubviewToFront(titleLabel().get());
  setTitleColor(ui::Color::systemBlueColor(), ui::controlstate::Normal);
  titleLabel()->setFont(ui::Font::systemFontOfSize(17));
  titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  setTitleEdgeInsets({1, 0, 0, 0});
}

std::shared_ptr<const ui::Image> AlphaButton::image() const { return imageView_->image(); }

void AlphaButton::setImage(std::shared_ptr<const ui::Image> image) {
  setImage(std::move(image), ui::controlstate::Normal);
}

void AlphaButton::setImage(std::shared_ptr<const ui::Image> image, ui::ControlState state) {
  ui::Button::setImage(std::move(image), state);
  showCurrentImage();
}

void AlphaButton::showCurrentImage() { imageView_->setImage(imageForState(state())); }

void AlphaButton::setTitle(std::string title) {
  // A weak pointer, so a button freed before the main-thread hop is left alone.
  std::weak_ptr<AlphaButton> weak = std::static_pointer_cast<AlphaButton>(shared());
  dispatch::main([weak, title = std::move(title)] {
    if (auto self = weak.lock()) self->ui::Button::setTitle(title, ui::controlstate::Normal);
  });
}

void AlphaButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  ui::Rect whole{0, 0, width(), height()};
  titleLabel()->setFrame(whole);
  imageView_->setFrame(whole);
  // The private image view shows the image; the button's own stays out of sight.
  ui::Button::imageView()->setHidden(true);
}

void AlphaButton::setHighlighted(bool highlighted) {
  ui::Button::setHighlighted(highlighted);
  applyAlpha(ui::controlstate::Highlighted);
}

void AlphaButton::setEnabled(bool enabled) {
  ui::Button::setEnabled(enabled);
  applyAlpha(ui::controlstate::Disabled);
}

void AlphaButton::applyAlpha(ui::ControlState state) {
  // Highlight wins at 0.5; otherwise enabled gives 1.0 and disabled 0.5.
  double alpha = isHighlighted() ? 0.5 : isEnabled() ? 1.0 : 0.5;
  titleLabel()->setAlpha(alpha);
  // A state sharing the normal image fades that image; a state with its own image swaps it in
  // without changing the image view's alpha.
  if (imageForState(state) == imageForState(ui::controlstate::Normal)) {
    imageView_->setAlpha(alpha);
  } else {
    showCurrentImage();
  }
}

}  // namespace quorlane

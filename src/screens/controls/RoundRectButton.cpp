/*
 * Builds a white button with a light grey one-point border and rounded layer corners, and draws
 * its own bold centred label plus an image view made on first use. Titles and images ignore the
 * control state and go straight into these subviews. layoutSubviews places them, the image centred
 * at the top and the label below it. The pressed look is a light grey rounded image, redrawn at
 * the current size whenever the frame gets a nonzero width.
 */
#include "screens/controls/RoundRectButton.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"

namespace quorlane {

RoundRectButton::RoundRectButton(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {
  initInstanceForMainMenu();
}

void RoundRectButton::initInstanceForMainMenu() {
  setBackgroundColor(ui::Color::whiteColor());
  layer().setCornerRadius(kCornerRadius);
  layer().setBorderWidth(1);
  layer().setBorderColor(ui::Color::lightGrayColor());
  buttonLabel_ = ui::make<ui::Label>();
  buttonLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
  buttonLabel_->setTextAlignment(ui::TextAlignment::Center);
  buttonLabel_->setBackgroundColor(ui::Color::clearColor());
  addSubview(buttonLabel_);
  // An empty frame would give an empty image; setFrame draws it once the button has a width.
  if (width() > 0) {
    setBackgroundImage(imageWithColor(ui::Color::lightGrayColor()), ui::controlstate::Highlighted);
  }
}

void RoundRectButton::setFrame(const ui::Rect& frame) {
  ui::Button::setFrame(frame);
  // The pressed look is drawn at the button's size, so it follows the size.
  if (frame.width() != 0) {
    setBackgroundImage(imageWithColor(ui::Color::lightGrayColor()), ui::controlstate::Highlighted);
  }
}

std::shared_ptr<const ui::Image> RoundRectButton::imageWithColor(const ui::Color& color) const {
  ui::Size size = bounds().size;
  double scale = ui::Device::current().screenScale();
  auto context = gfx::BitmapContext::create({size.width, size.height}, scale);
  // Without a context there is no pressed image.
  if (!context) return nullptr;
  ui::Painter painter(*context);
  ui::Rect box{0, 0, size.width, size.height};
  // Clipping to the layer's radius keeps the grey fill's corners round.
  painter.clip(box, kCornerRadius);
  painter.fillRect(box, color);
  return std::make_shared<ui::Image>(context->image(), scale);
}

void RoundRectButton::setTitle(const std::string& title, ui::ControlState) { buttonLabel_->setText(title); }

void RoundRectButton::setImage(std::shared_ptr<const ui::Image> image, ui::ControlState) {
  if (!buttonImageView_) {
    buttonImageView_ = ui::make<ui::ImageView>();
    addSubview(buttonImageView_);
    setNeedsLayout();
  }
  // A null image sizes the view to zero, which layoutSubviews treats as having no image.
  ui::Size size = image ? image->size() : ui::Size{};
  buttonImageView_->setImage(std::move(image));
  buttonImageView_->setFrame({buttonImageView_->left(), buttonImageView_->top(), size.width, size.height});
}

void RoundRectButton::setEnabled(bool enabled) {
  ui::Button::setEnabled(enabled);
  buttonLabel_->setEnabled(enabled);
}

void RoundRectButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  ui::Size size = bounds().size;
  bool hasImage = buttonImageView_ && buttonImageView_->height() != 0;
  // The label top is the image height minus 15: a 40-high image puts it at 25, and without an
  // image it is 5.
  double labelTop = hasImage ? buttonImageView_->height() - 15 : 5;
  buttonLabel_->setFrame({5, labelTop, size.width - 10, size.height - 10});
  if (buttonImageView_) {
    ui::Size image = buttonImageView_->bounds().size;
    // Centres horizontally: a button 100 wide with a 30-wide image gives x 35.
    buttonImageView_->setFrame({(size.width - image.width) / 2, 2, image.width, image.height});
  }
}

std::string RoundRectButton::displayText() const { return buttonLabel_->text(); }

}  // namespace quorlane

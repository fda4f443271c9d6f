#include "screens/controls/WizardButton.h"

#include "platform/ui/GradientLayer.h"
#include "screens/controls/GraphicButton.h"

namespace quorlane {

WizardButton::WizardButton(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {
  defaultGradient_ = std::make_shared<ui::GradientLayer>();
  highlightedGradient_ = std::make_shared<ui::GradientLayer>();
  layer().setCornerRadius(kCornerRadius);
  layer().setBorderWidth(1);
  layer().setBorderColor(ui::Color::rgb255(215, 220, 227));
  layoutGradients();
}

void WizardButton::setFrame(const ui::Rect& frame) {
  ui::Button::setFrame(frame);
  layoutGradients();
}

void WizardButton::layoutGradients() {
  ui::Rect box{0, 0, width(), height()};
  defaultGradient_->setFrame(box);
  defaultGradient_->setColors({ui::Color::rgb255(247, 250, 252), ui::Color::rgb255(225, 231, 237)});
  defaultGradient_->setCornerRadius(kCornerRadius);
  defaultGradient_->removeFromSuperlayer();
  layer().insertSublayer(defaultGradient_, 0);

  highlightedGradient_->setFrame(box);
  highlightedGradient_->setColors({ui::Color::rgb255(5, 140, 245), ui::Color::rgb255(1, 93, 230)});
  highlightedGradient_->setCornerRadius(kCornerRadius);
  highlightedGradient_->setBorderColor(ui::Color::rgb255(0, 79, 197));
  highlightedGradient_->setBorderWidth(1);
}

void WizardButton::setHighlighted(bool highlighted) {
  ui::Button::setHighlighted(highlighted);
  GraphicButton::setLabelsHighlighted(*this, highlighted);
}

bool WizardButton::beginTracking(const ui::Touch& touch) {
  layer().replaceSublayer(defaultGradient_, highlightedGradient_);
  return ui::Button::beginTracking(touch);
}

void WizardButton::endTracking(const ui::Touch& touch) {
  layer().replaceSublayer(highlightedGradient_, defaultGradient_);
  ui::Button::endTracking(touch);
}

void WizardButton::cancelTracking(const ui::Touch& touch) {
  // A cancelled touch must not leave the button looking pressed.
  layer().replaceSublayer(highlightedGradient_, defaultGradient_);
  ui::Button::cancelTracking(touch);
}

}  // namespace quorlane

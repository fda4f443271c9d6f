#pragma once
// The set-up wizard's entry button: a light gradient that turns blue while
// a finger is on it.

#include <memory>

#include "platform/ui/Button.h"

namespace quorlane {

namespace ui {
class GradientLayer;
}

class WizardButton : public ui::Button {
 public:
  static constexpr double kCornerRadius = 5;

  explicit WizardButton(const ui::Rect& frame = {});
  const char* className() const override { return "WizardButton"; }

  const std::shared_ptr<ui::GradientLayer>& defaultGradient() const { return defaultGradient_; }
  const std::shared_ptr<ui::GradientLayer>& highlightedGradient() const { return highlightedGradient_; }

  void setFrame(const ui::Rect& frame) override;
  void setHighlighted(bool highlighted) override;
  bool beginTracking(const ui::Touch& touch) override;
  void endTracking(const ui::Touch& touch) override;
  void cancelTracking(const ui::Touch& touch) override;

 private:
  void layoutGradients();

  std::shared_ptr<ui::GradientLayer> defaultGradient_;
  std::shared_ptr<ui::GradientLayer> highlightedGradient_;
};

}  // namespace quorlane

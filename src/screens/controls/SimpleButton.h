#pragma once
// A plain button that fades to half strength while disabled.

#include "platform/ui/Button.h"

namespace quorlane {

class SimpleButton : public ui::Button {
 public:
  explicit SimpleButton(const ui::Rect& frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
  const char* className() const override { return "SimpleButton"; }

  void setEnabled(bool enabled) override {
    ui::Button::setEnabled(enabled);
    setAlpha(enabled ? 1.0 : 0.5);
  }
};

}  // namespace quorlane

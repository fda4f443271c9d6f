#pragma once
// An on/off switch; a tap flips it and sends value-changed.

#include "platform/ui/Control.h"

namespace quorlane::ui {

class Switch : public Control {
 public:
  explicit Switch(const Rect& frame = {});
  const char* className() const override { return "Switch"; }
  static constexpr Size kSize{51, 31};

  bool isOn() const { return on_; }
  // Changes the value without sending actions.
  void setOn(bool on, bool animated = false);
  Color onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& color);

  void setFrame(const Rect& frame) override;
  Size sizeThatFits(Size) const override { return kSize; }
  void endTracking(const Touch& touch) override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override;

 private:
  bool on_ = false;
  Color onTint_ = Color::rgb255(76, 217, 100);
};

}  // namespace quorlane::ui

#pragma once
// Base of the buttons skinned with bundle images. Its labels follow the
// button's highlighted and enabled states; the images follow the touches.

#include "platform/ui/Button.h"

namespace quorlane {

class GraphicButton : public ui::Button {
 public:
  explicit GraphicButton(const ui::Rect& frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
  const char* className() const override { return "GraphicButton"; }

  // Swaps the skin to its pressed look (true) or back; the touches drive it.
  virtual void highlight(bool /*pressed*/) {}

  void touchesBegan(const ui::Touch& touch) override;
  void touchesEnded(const ui::Touch& touch) override;
  void touchesCancelled(const ui::Touch& touch) override;

  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;

  // Passes the state to every label directly inside `view`.
  static void setLabelsHighlighted(ui::View& view, bool highlighted);
  static void setLabelsEnabled(ui::View& view, bool enabled);
};

}  // namespace quorlane

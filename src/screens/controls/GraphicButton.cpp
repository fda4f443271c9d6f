/*
 * Drives the pressed skin from touches through the virtual highlight hook, and passes the
 * highlighted and enabled states on to the labels that sit directly in a button.
 */
#include "screens/controls/GraphicButton.h"

#include "platform/ui/Label.h"

namespace quorlane {

void GraphicButton::touchesBegan(const ui::Touch& touch) {
  auto keep = shared();  // the action may release the button
  // The base handling runs first; the skin changes only after it.
  ui::Button::touchesBegan(touch);
  highlight(true);
}

void GraphicButton::touchesEnded(const ui::Touch& touch) {
  auto keep = shared();
  ui::Button::touchesEnded(touch);
  highlight(false);
}

void GraphicButton::touchesCancelled(const ui::Touch& touch) {
  auto keep = shared();
  ui::Button::touchesCancelled(touch);
  highlight(false);
}

void GraphicButton::setHighlighted(bool highlighted) {
  ui::Button::setHighlighted(highlighted);
  setLabelsHighlighted(*this, highlighted);
}

void GraphicButton::setEnabled(bool enabled) {
  ui::Button::setEnabled(enabled);
  setLabelsEnabled(*this, enabled);
}

void GraphicButton::setLabelsHighlighted(ui::View& view, bool highlighted) {
  // Only direct children are visited, so labels nested deeper keep their own state.
  for (auto& sub : view.subviews()) {
    if (auto* label = dynamic_cast<ui::Label*>(sub.get())) label->setHighlighted(highlighted);
  }
}

void GraphicButton::setLabelsEnabled(ui::View& view, bool enabled) {
  for (auto& sub : view.subviews()) {
    if (auto* label = dynamic_cast<ui::Label*>(sub.get())) label->setEnabled(enabled);
  }
}

}  // namespace quorlane

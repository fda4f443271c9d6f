/*
 * Draws a spinner of twelve spokes. startAnimating starts a timer that advances phase_ and asks
 * for a redraw. draw fades each spoke by how many steps it trails the current phase. The view
 * starts hidden and ignores touches.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "platform/ui/Painter.h"

namespace quorlane::ui {

namespace {
Color defaultColor(ActivityIndicatorViewStyle style) {
  return style == ActivityIndicatorViewStyle::Gray ? Color::grayColor() : Color::whiteColor();
}
// Side 37 for WhiteLarge and 20 for the other styles, used both for the first frame and for
// sizeThatFits.
double sideFor(ActivityIndicatorViewStyle style) { return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20; }
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect{0, 0, sideFor(style), sideFor(style)}), style_(style), color_(defaultColor(style)) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
  style_ = style;
  // Resets the color to the style's default, replacing any color set earlier.
  color_ = defaultColor(style);
  setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
  if (animating_) return;
  animating_ = true;
  setHidden(false);
  // A weak pointer, so the timer does not keep the view alive.
  std::weak_ptr<View> weak = shared();
  timer_ = Timer(std::chrono::milliseconds(1000 / kStepsPerSecond), [weak] {
    if (auto self = std::static_pointer_cast<ActivityIndicatorView>(weak.lock())) {
      self->phase_ = (self->phase_ + 1) % 12;
      self->setNeedsDisplay();
    }
  }, true);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  timer_.cancel();
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // Takes effect at once while stopped.
  if (!animating_) setHidden(hides);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return {sideFor(style_), sideFor(style_)}; }

void ActivityIndicatorView::draw(Painter& painter, const Rect& rect) {
  double r = std::min(rect.width(), rect.height()) / 2;
  Point c = rect.center();
  // Side 20 gives r 10 and width 2; side 37 gives r 18.5 and width 3.7.
  double lineWidth = std::max(2.0, r / 5);
  for (int i = 0; i < 12; ++i) {
    // Spoke 0 points up, at -90 degrees, and each following spoke is 30 degrees on.
    double a = (i * 30.0 - 90) * std::numbers::pi / 180;
    int age = (phase_ - i + 12) % 12;
    // The spoke at the current phase has full alpha. At phase 3, spoke 5 has age 10 and keeps
    // 1-10/14, about 0.29, of the color's alpha.
    Color spoke = color_.withAlpha(color_.alpha() * (1.0 - age / 14.0));
    Point from{c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5};
    // Ends half a line width inside the radius so the stroke stays within the rect.
    Point to{c.x + std::cos(a) * (r - lineWidth / 2), c.y + std::sin(a) * (r - lineWidth / 2)};
    painter.drawLine(from, to, spoke, lineWidth);
  }
}

}  // namespace quorlane::ui

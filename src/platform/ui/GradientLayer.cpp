#include "platform/ui/GradientLayer.h"

#include "platform/ui/Painter.h"

namespace quorlane::ui {

void GradientLayer::setColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  invalidate();
}

void GradientLayer::setLocations(std::vector<double> locations) {
  locations_ = std::move(locations);
  invalidate();
}

void GradientLayer::drawContent(Painter& painter, const Rect& bounds) const {
  painter.fillVerticalGradient(bounds, colors_, locations_, cornerRadius());
}

}  // namespace quorlane::ui

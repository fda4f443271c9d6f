#pragma once

#include <vector>

#include "platform/ui/Layer.h"

namespace quorlane::ui {

// Two or more colours from top to bottom (evenly spaced unless locations are given).
class GradientLayer : public Layer {
 public:
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors);
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> locations);

 protected:
  void drawContent(Painter& painter, const Rect& bounds) const override;

 private:
  std::vector<Color> colors_;
  std::vector<double> locations_;
};

}  // namespace quorlane::ui

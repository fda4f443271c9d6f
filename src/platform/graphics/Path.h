#pragma once
// A vector outline built from lines, curves and arcs, filled or stroked by a
// GraphicsContext.

#include <cairo.h>

#include <vector>

#include "platform/graphics/Geometry.h"

namespace quorlane::gfx {

class Path {
 public:
  Path& moveTo(Point p);
  Path& lineTo(Point p);
  Path& curveTo(Point control1, Point control2, Point end);
  // An arc around `center`; angles in radians, measured clockwise from the
  // positive x axis (the y axis points down).
  Path& arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
  Path& close();
  Path& addRect(const Rect& rect);
  Path& addRoundedRect(const Rect& rect, double cornerRadius);
  Path& addEllipse(const Rect& rect);

  bool isEmpty() const { return elements_.empty(); }
  // Replays the outline as the current path of `cr`.
  void appendTo(cairo_t* cr) const;

 private:
  enum class Kind { Move, Line, Curve, Arc, ArcNegative, Close, Ellipse };
  struct Element {
    Kind kind;
    double v[6];
  };
  std::vector<Element> elements_;
};

}  // namespace quorlane::gfx

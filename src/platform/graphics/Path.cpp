#include "platform/graphics/Path.h"

#include <algorithm>
#include <numbers>

namespace quorlane::gfx {

Path& Path::moveTo(Point p) {
  elements_.push_back({Kind::Move, {p.x, p.y}});
  return *this;
}

Path& Path::lineTo(Point p) {
  elements_.push_back({Kind::Line, {p.x, p.y}});
  return *this;
}

Path& Path::curveTo(Point c1, Point c2, Point end) {
  elements_.push_back({Kind::Curve, {c1.x, c1.y, c2.x, c2.y, end.x, end.y}});
  return *this;
}

Path& Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  elements_.push_back({clockwise ? Kind::Arc : Kind::ArcNegative, {center.x, center.y, radius, startAngle, endAngle}});
  return *this;
}

Path& Path::close() {
  elements_.push_back({Kind::Close, {}});
  return *this;
}

Path& Path::addRect(const Rect& r) {
  return moveTo({r.x(), r.y()}).lineTo({r.maxX(), r.y()}).lineTo({r.maxX(), r.maxY()}).lineTo({r.x(), r.maxY()}).close();
}

Path& Path::addRoundedRect(const Rect& r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) return addRect(r);
  constexpr double pi = std::numbers::pi;
  moveTo({r.x() + radius, r.y()});
  arc({r.maxX() - radius, r.y() + radius}, radius, -pi / 2, 0);
  arc({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2);
  arc({r.x() + radius, r.maxY() - radius}, radius, pi / 2, pi);
  arc({r.x() + radius, r.y() + radius}, radius, pi, 3 * pi / 2);
  return close();
}

Path& Path::addEllipse(const Rect& r) {
  elements_.push_back({Kind::Ellipse, {r.x(), r.y(), r.width(), r.height()}});
  return *this;
}

void Path::appendTo(cairo_t* cr) const {
  for (const Element& e : elements_) {
    const double* v = e.v;
    switch (e.kind) {
      case Kind::Move: cairo_move_to(cr, v[0], v[1]); break;
      case Kind::Line: cairo_line_to(cr, v[0], v[1]); break;
      case Kind::Curve: cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]); break;
      case Kind::Arc: cairo_arc(cr, v[0], v[1], v[2], v[3], v[4]); break;
      case Kind::ArcNegative: cairo_arc_negative(cr, v[0], v[1], v[2], v[3], v[4]); break;
      case Kind::Close: cairo_close_path(cr); break;
      case Kind::Ellipse:
        if (v[2] <= 0 || v[3] <= 0) break;
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, v[0] + v[2] / 2, v[1] + v[3] / 2);
        cairo_scale(cr, v[2] / 2, v[3] / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(cr);
        cairo_close_path(cr);
        break;
    }
  }
}

}  // namespace quorlane::gfx

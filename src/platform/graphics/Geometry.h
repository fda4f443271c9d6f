/*
 * Plain value types for the drawing layer's coordinates. A Rect stores only an origin and a size,
 * and derives every edge, centre and test from those two when asked, so nothing is cached that
 * could fall out of step.
 */
#pragma once
// Points, sizes and rectangles of the drawing layer. Coordinates grow to the
// right and downwards from a top-left origin.

#include <algorithm>
#include <cmath>

namespace quorlane::gfx {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  // Written as !(width > 0) so that zero, negative and NaN sizes all count as empty.
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point origin, Size size) : origin(origin), size(size) {}
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.isEmpty(); }

  // Half-open: the left and top edges are inside, the right and bottom edges are not, so Rect(0,
  // 0, 10, 10) contains (0, 0) but not (10, 5).
  bool contains(Point p) const { return p.x >= x() && p.x < maxX() && p.y >= y() && p.y < maxY(); }
  // A negative inset grows the rectangle; an inset larger than half the width leaves a negative
  // width, which isEmpty then reports.
  Rect insetBy(double dx, double dy) const { return {x() + dx, y() + dy, width() - 2 * dx, height() - 2 * dy}; }
  Rect offsetBy(double dx, double dy) const { return {x() + dx, y() + dy, width(), height()}; }
  // The common part of two rectangles; an empty rectangle when they do not meet.
  Rect intersection(const Rect& other) const {
    double left = std::max(x(), other.x()), top = std::max(y(), other.y());
    double right = std::min(maxX(), other.maxX()), bottom = std::min(maxY(), other.maxY());
    // Rectangles that only touch also give the default Rect at (0, 0); for example (0, 0, 10, 10)
    // and (10, 0, 5, 5) give left = right = 10.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
  }
  bool intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace quorlane::gfx

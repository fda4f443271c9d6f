/*
 * Implements a painter's drawing calls on a graphics context and its cairo context. Filled and
 * stroked rectangles share one shape helper that caps corner radii at half the shorter side;
 * colour alphas are multiplied by the context's alpha, and pattern colours are painted as tiled
 * images. Text is laid out once per call, with single lines cut to the width first; images with
 * cap insets are drawn in nine stretched pieces. Transparency groups wrap cairo's group push and
 * pop.
 */
#include "platform/ui/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Utf8.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"

namespace quorlane::ui {

gfx::Rect toGfx(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
gfx::Color toGfx(const Color& c) { return {c.red(), c.green(), c.blue(), c.alpha()}; }

namespace {

gfx::Path shape(const Rect& rect, double radius) {
  gfx::Path path;
  // The radius is capped at half the shorter side: a 40 by 20 rectangle asked for radius 15 gets
  // 10.
  if (radius > 0) path.addRoundedRect(toGfx(rect), std::min(radius, std::min(rect.width(), rect.height()) / 2));
  else path.addRect(toGfx(rect));
  return path;
}

gfx::TextAlignment toGfx(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center: return gfx::TextAlignment::Center;
    case TextAlignment::Right: return gfx::TextAlignment::Right;
    case TextAlignment::Left: break;
  }
  return gfx::TextAlignment::Left;
}

}  // namespace

void Painter::clip(const Rect& rect, double radius) { context_.clip(shape(rect, radius)); }

void Painter::setSource(const Color& color, const Rect&) {
  cairo_t* cr = cairo();
  if (auto& image = color.pattern(); image && image->pixels()) {
    // Tiled at the image's point size from the drawing origin.
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image->pixels().surface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // User space is scaled by the image scale into pixels, so a scale-2 image 100 pixels wide
    // repeats every 50 units.
    cairo_matrix_init_scale(&m, image->scale(), image->scale());
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    return;
  }
  cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * context_.alpha());
}

void Painter::fillRect(const Rect& rect, const Color& color, double cornerRadius) {
  if (color.isClear() || rect.isEmpty()) return;
  if (color.pattern()) {
    cairo_t* cr = cairo();
    cairo_save(cr);
    shape(rect, cornerRadius).appendTo(cr);
    setSource(color, rect);
    // The shape becomes the clip and the paint fills it at the context alpha, which the pattern
    // source does not carry itself.
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, context_.alpha());
    cairo_restore(cr);
    return;
  }
  if (cornerRadius > 0) context_.fillPath(shape(rect, cornerRadius), toGfx(color));
  else context_.fillRect(toGfx(rect), toGfx(color));
}

void Painter::strokeRect(const Rect& rect, const Color& color, double lineWidth, double cornerRadius) {
  if (lineWidth <= 0 || color.isClear()) return;
  // The stroke lies inside the edge, as a layer border does.
  Rect inner = rect.insetBy(lineWidth / 2, lineWidth / 2);
  context_.strokePath(shape(inner, std::max(0.0, cornerRadius - lineWidth / 2)), toGfx(color), lineWidth);
}

void Painter::fillEllipse(const Rect& rect, const Color& color) {
  gfx::Path path;
  path.addEllipse(toGfx(rect));
  context_.fillPath(path, toGfx(color));
}

void Painter::strokeEllipse(const Rect& rect, const Color& color, double lineWidth) {
  gfx::Path path;
  path.addEllipse(toGfx(rect.insetBy(lineWidth / 2, lineWidth / 2)));
  context_.strokePath(path, toGfx(color), lineWidth);
}

void Painter::drawLine(Point from, Point to, const Color& color, double lineWidth) {
  strokePolyline({from, to}, color, lineWidth);
}

void Painter::strokePolyline(const std::vector<Point>& points, const Color& color, double lineWidth) {
  if (points.size() < 2) return;
  gfx::Path path;
  path.moveTo({points[0].x, points[0].y});
  for (size_t i = 1; i < points.size(); ++i) path.lineTo({points[i].x, points[i].y});
  context_.strokePath(path, toGfx(color), lineWidth);
}

void Painter::fillVerticalGradient(const Rect& rect, const std::vector<Color>& colors,
                                   const std::vector<double>& locations, double cornerRadius) {
  if (colors.empty() || rect.isEmpty()) return;
  cairo_t* cr = cairo();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, rect.minY(), 0, rect.maxY());
  for (size_t i = 0; i < colors.size(); ++i) {
    // Missing locations are spread evenly: three colours with none given sit at 0, 0.5 and 1, and
    // a lone colour sits at 0.
    double at = i < locations.size() ? locations[i] : colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1);
    const Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(p, at, c.red(), c.green(), c.blue(), c.alpha() * context_.alpha());
  }
  cairo_save(cr);
  shape(rect, cornerRadius).appendTo(cr);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(p);
}

void Painter::drawShadow(const Rect& rect, double cornerRadius, const Color& color, Size offset, double opacity,
                         double radius) {
  if (opacity <= 0) return;
  // A cheap blur: rings of growing size and falling strength.
  Rect base = rect.offsetBy(offset.width, offset.height);
  // One ring per point of radius, at least one: radius 3 gives rings grown by 3, 2 and 1, each at
  // a third of the alpha, largest first so they stack toward the middle.
  int steps = std::max(1, int(std::ceil(radius)));
  double each = color.alpha() * opacity / steps;
  for (int i = steps; i >= 1; --i) {
    double grow = radius * i / steps;
    fillRect(base.insetBy(-grow, -grow), color.withAlpha(each), cornerRadius + grow);
  }
  // A final fill at half strength darkens the core under the rectangle itself.
  fillRect(base, color.withAlpha(color.alpha() * opacity * 0.5), cornerRadius);
}

void Painter::drawImage(const Image& image, const Rect& rect) {
  const gfx::Image& px = image.pixels();
  if (!px || rect.isEmpty()) return;
  if (!image.capInsets()) {
    context_.drawImage(px, toGfx(rect));
    return;
  }
  // Nine regions: corners at natural size, edges stretched along one axis,
  // the centre along both.
  EdgeInsets c = *image.capInsets();
  double s = image.scale();
  Size natural = image.size();
  // Destination caps keep their natural size and only the middle stretches: a 30-wide image with
  // 10-point caps drawn 100 wide maps source columns 0, 10, 20, 30 to 0, 10, 90, 100.
  double xs[4] = {0, c.left, natural.width - c.right, natural.width};
  double ys[4] = {0, c.top, natural.height - c.bottom, natural.height};
  double dx[4] = {rect.minX(), rect.minX() + c.left, rect.maxX() - c.right, rect.maxX()};
  double dy[4] = {rect.minY(), rect.minY() + c.top, rect.maxY() - c.bottom, rect.maxY()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      gfx::Rect src{xs[col] * s, ys[row] * s, (xs[col + 1] - xs[col]) * s, (ys[row + 1] - ys[row]) * s};
      gfx::Rect dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      // Pieces of zero or negative size are skipped, as when a destination is narrower than both
      // caps together.
      if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0) context_.drawImage(px, src, dst);
    }
  }
}

void Painter::drawText(const std::string& text, const Rect& box, const TextStyle& style) {
  if (text.empty() || box.width() <= 0) return;
  bool wraps = style.numberOfLines != 1;
  // One line is laid out only as far as it can show, its cut shown as the
  // line ends anyway: with an ellipsis, or at the edge when it clips.
  const auto cut = wraps ? std::nullopt
                         : style.font.cutToLine(text, box.width(), style.lineBreakMode == LineBreakMode::Clip
                                                                       ? std::string_view()
                                                                       : kEllipsis);
  gfx::TextLayout layout(cut ? *cut : text, style.font.gfxFont());
  layout.setWidth(box.width());
  layout.setAlignment(toGfx(style.alignment));
  if (wraps) {
    layout.setLineBreakMode(style.lineBreakMode == LineBreakMode::CharWrap ? gfx::LineBreakMode::CharWrap
                                                                           : gfx::LineBreakMode::WordWrap);
    // The lines that fit are the box height over the line height (taken as at least 1), floored,
    // at least one; height 50 and line height 20 give 2, so numberOfLines 3 becomes 2.
    int fit = std::max(1, int(std::floor(box.height() / std::max(1.0, style.font.lineHeight()))));
    int lines = style.numberOfLines == 0 ? fit : std::min(style.numberOfLines, fit);
    layout.setMaxLines(lines);
  } else {
    layout.setLineBreakMode(style.lineBreakMode == LineBreakMode::Clip ? gfx::LineBreakMode::Clip
                                                                       : gfx::LineBreakMode::TruncateTail);
  }
  gfx::Size size = layout.size();
  double y = box.minY();
  // Centring uses the laid-out height, so taller text overflows the box equally above and below.
  if (style.centerVertically) y += (box.height() - size.height) / 2;
  if (style.shadowColor && !style.shadowColor->isClear()) {
    context_.drawText(layout, {box.minX() + style.shadowOffset.width, y + style.shadowOffset.height},
                      toGfx(*style.shadowColor));
  }
  context_.drawText(layout, {box.minX(), y}, toGfx(style.color));
}

void Painter::beginTransparencyGroup() { cairo_push_group(cairo()); }

void Painter::endTransparencyGroup(double alpha) {
  // The pushed group becomes the source and is painted once at the given alpha, blending the whole
  // subtree as one.
  cairo_pop_group_to_source(cairo());
  cairo_paint_with_alpha(cairo(), alpha);
}

}  // namespace quorlane::ui

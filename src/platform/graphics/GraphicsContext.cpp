/*
 * Wraps a Cairo context over a surface that a subclass supplies. The context's alpha is kept
 * beside Cairo's state: save and restore push and pop it in step with cairo_save/cairo_restore.
 * Colours take it through setSource, and images take it through paint_with_alpha. Each fill,
 * stroke and clip starts a fresh path, so no leftover path from an earlier call is drawn.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/TextLayout.h"

namespace quorlane::gfx {
namespace {

// Values outside the enum fall back to CAIRO_FILTER_GOOD.
cairo_filter_t cairoFilter(ImageFilter filter) {
  switch (filter) {
    case ImageFilter::Nearest: return CAIRO_FILTER_NEAREST;
    case ImageFilter::Bilinear: return CAIRO_FILTER_BILINEAR;
    case ImageFilter::Good: return CAIRO_FILTER_GOOD;
    case ImageFilter::Best: return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_GOOD;
}

}  // namespace

// Takes its own reference to the surface. The destructor drops the Cairo context first and then
// that reference.
GraphicsContext::GraphicsContext(cairo_surface_t* surface)
    : surface_(cairo_surface_reference(surface)), cr_(cairo_create(surface)) {}

GraphicsContext::~GraphicsContext() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void GraphicsContext::save() {
  cairo_save(cr_);
  // Pushed with every cairo_save so that each restore finds the alpha that belongs to it.
  savedAlpha_.push_back(alpha_);
}

void GraphicsContext::restore() {
  if (savedAlpha_.empty()) return;  // an unbalanced restore would put Cairo in an error state
  cairo_restore(cr_);
  alpha_ = savedAlpha_.back();
  savedAlpha_.pop_back();
}

void GraphicsContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void GraphicsContext::scale(double sx, double sy) {
  // A zero scale makes the matrix singular, which would stop all later drawing.
  if (sx == 0 || sy == 0) return;
  cairo_scale(cr_, sx, sy);
}

void GraphicsContext::rotate(double radians) { cairo_rotate(cr_, radians); }

void GraphicsContext::clip(const Rect& rect) {
  // A negative size is clamped to zero, which leaves an empty clip instead of a flipped rectangle.
  cairo_rectangle(cr_, rect.x(), rect.y(), std::max(rect.width(), 0.0), std::max(rect.height(), 0.0));
  cairo_clip(cr_);
}

void GraphicsContext::clip(const Path& path) {
  cairo_new_path(cr_);
  path.appendTo(cr_);
  cairo_clip(cr_);
}

Rect GraphicsContext::clipBounds() const {
  double x1, y1, x2, y2;
  // Cairo reports the extents in current user units, so they change with translate and scale.
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return {x1, y1, x2 - x1, y2 - y1};
}

// Out-of-range values are pinned; 1.5 becomes 1 and −0.2 becomes 0.
void GraphicsContext::setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }

// The colour's alpha is multiplied by the context alpha: 0.5 under a context alpha of 0.4 paints
// at 0.2.
void GraphicsContext::setSource(const Color& c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha * alpha_); }

void GraphicsContext::fillRect(const Rect& rect, const Color& color) {
  if (rect.isEmpty()) return;
  setSource(color);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_fill(cr_);
}

void GraphicsContext::strokeRect(const Rect& rect, const Color& color, double lineWidth) {
  // Goes through a Path, so it follows strokePath's rule for non-positive line widths.
  strokePath(Path().addRect(rect), color, lineWidth);
}

void GraphicsContext::fillPath(const Path& path, const Color& color) {
  // Discards any current path, so that only `path` is filled.
  cairo_new_path(cr_);
  path.appendTo(cr_);
  setSource(color);
  cairo_fill(cr_);
}

void GraphicsContext::strokePath(const Path& path, const Color& color, double lineWidth) {
  // A zero or negative width draws nothing.
  if (lineWidth <= 0) return;
  cairo_new_path(cr_);
  path.appendTo(cr_);
  setSource(color);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

void GraphicsContext::clearRect(const Rect& rect) {
  if (rect.isEmpty()) return;
  // Cairo's own save and restore keep the CLEAR operator from leaking into later drawing. The
  // context alpha is not applied here.
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::drawImage(const Image& image, const Rect& destination, ImageFilter filter) {
  drawImage(image, Rect(0, 0, image.width(), image.height()), destination, filter);
}

void GraphicsContext::drawImage(const Image& image, const Rect& source, const Rect& destination, ImageFilter filter) {
  if (image.isNull() || source.isEmpty() || destination.isEmpty()) return;
  // For example, a 100×50 source into a 200×200 destination gives sx = 2 and sy = 4. The
  // translation then maps source.x onto destination.x.
  const double sx = destination.width() / source.width();
  const double sy = destination.height() / source.height();
  cairo_save(cr_);
  // The clip keeps image pixels outside `source`, and the padded area beyond the image, out of the
  // destination.
  cairo_rectangle(cr_, destination.x(), destination.y(), destination.width(), destination.height());
  cairo_clip(cr_);
  cairo_translate(cr_, destination.x() - source.x() * sx, destination.y() - source.y() * sy);
  cairo_scale(cr_, sx, sy);
  cairo_set_source_surface(cr_, image.surface(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr_);
  cairo_pattern_set_filter(pattern, cairoFilter(filter));
  // Padding keeps the edge pixels solid instead of fading them into the
  // transparent outside when the image is scaled.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // The source is a surface, so the context alpha is applied here rather than through setSource.
  cairo_paint_with_alpha(cr_, alpha_);
  cairo_restore(cr_);
}

void GraphicsContext::drawText(const TextLayout& layout, Point origin, const Color& color) {
  // Save and restore keep the moved current point and the text colour from leaking into later
  // drawing.
  cairo_save(cr_);
  cairo_move_to(cr_, origin.x, origin.y);
  setSource(color);
  layout.show(cr_);
  cairo_restore(cr_);
}

}  // namespace quorlane::gfx

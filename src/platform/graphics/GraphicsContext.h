#pragma once
// Drawing with a top-left origin, y growing downwards, in the context's user
// units (pixels of a bitmap times its scale, points of a PDF page). Colours,
// images and text are drawn with the context's current alpha; save/restore
// keep the transform, clip and alpha together.

#include <cairo.h>

#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace quorlane::gfx {

class TextLayout;

// How image pixels are sampled when an image is drawn scaled.
enum class ImageFilter { Nearest, Bilinear, Good, Best };

class GraphicsContext {
 public:
  virtual ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  void save();
  void restore();

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  // Turns the axes clockwise by `radians`.
  void rotate(double radians);

  // Intersects the clip with a rectangle or the inside of a path.
  void clip(const Rect& rect);
  void clip(const Path& path);
  // The clip in user units; everything drawn outside it is lost.
  Rect clipBounds() const;

  // Multiplies everything drawn from now on (until restore) with `alpha`.
  void setAlpha(double alpha);
  double alpha() const { return alpha_; }

  void fillRect(const Rect& rect, const Color& color);
  void strokeRect(const Rect& rect, const Color& color, double lineWidth);
  void fillPath(const Path& path, const Color& color);
  void strokePath(const Path& path, const Color& color, double lineWidth);
  // Makes a rectangle transparent (a bitmap) or leaves it unpainted.
  void clearRect(const Rect& rect);

  // Draws the whole image stretched into `destination`.
  void drawImage(const Image& image, const Rect& destination, ImageFilter filter = ImageFilter::Good);
  // Draws the part `source` (image pixels) of the image into `destination`.
  void drawImage(const Image& image, const Rect& source, const Rect& destination,
                 ImageFilter filter = ImageFilter::Good);

  // Draws a laid-out text with its top-left corner at `origin`.
  void drawText(const TextLayout& layout, Point origin, const Color& color);

  // The Cairo context, for the few renderers (PDF pages) that draw through it.
  cairo_t* native() const { return cr_; }

 protected:
  // Takes one reference of `surface`.
  explicit GraphicsContext(cairo_surface_t* surface);
  cairo_surface_t* surface() const { return surface_; }

 private:
  void setSource(const Color& color);

  cairo_surface_t* surface_;
  cairo_t* cr_;
  double alpha_ = 1.0;
  std::vector<double> savedAlpha_;
};

// Saves a context's state for the lifetime of the object.
class ScopedGraphicsState {
 public:
  explicit ScopedGraphicsState(GraphicsContext& context) : context_(context) { context_.save(); }
  ~ScopedGraphicsState() { context_.restore(); }
  ScopedGraphicsState(const ScopedGraphicsState&) = delete;
  ScopedGraphicsState& operator=(const ScopedGraphicsState&) = delete;

 private:
  GraphicsContext& context_;
};

}  // namespace quorlane::gfx

#pragma once
// What views draw with: the graphics layer's context in view points, plus the
// few things views need beyond plain fills (rounded shapes, gradients, soft
// shadows, tiled patterns, nine-slice images and boxed text).

#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

struct TextStyle {
  Font font = Font::systemFontOfSize(17);
  Color color = Color::blackColor();
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  int numberOfLines = 1;  // 0: as many as fit
  bool centerVertically = true;
  std::optional<Color> shadowColor;
  Size shadowOffset{0, -1};
};

class Painter {
 public:
  explicit Painter(gfx::GraphicsContext& context) : context_(context) {}

  gfx::GraphicsContext& context() { return context_; }
  cairo_t* cairo() const { return context_.native(); }

  void save() { context_.save(); }
  void restore() { context_.restore(); }
  void translate(double dx, double dy) { context_.translate(dx, dy); }
  void scale(double sx, double sy) { context_.scale(sx, sy); }
  void clip(const Rect& rect, double cornerRadius = 0);
  void setAlpha(double alpha) { context_.setAlpha(alpha); }
  double alpha() const { return context_.alpha(); }

  void fillRect(const Rect& rect, const Color& color, double cornerRadius = 0);
  void strokeRect(const Rect& rect, const Color& color, double lineWidth, double cornerRadius = 0);
  void fillEllipse(const Rect& rect, const Color& color);
  void strokeEllipse(const Rect& rect, const Color& color, double lineWidth);
  void drawLine(Point from, Point to, const Color& color, double lineWidth);
  // A polyline through `points` (chevrons, check marks).
  void strokePolyline(const std::vector<Point>& points, const Color& color, double lineWidth);
  // Colours spread evenly (or at `locations`) from the top edge to the bottom.
  void fillVerticalGradient(const Rect& rect, const std::vector<Color>& colors, const std::vector<double>& locations,
                            double cornerRadius = 0);
  // A blurred copy of the rounded rectangle, offset and faded.
  void drawShadow(const Rect& rect, double cornerRadius, const Color& color, Size offset, double opacity,
                  double radius);

  // The whole image in `rect`, stretched; nine-slice images keep their caps.
  void drawImage(const Image& image, const Rect& rect);
  // Lays `text` out in `box` and draws it.
  void drawText(const std::string& text, const Rect& box, const TextStyle& style);

  // Everything drawn between begin and end is composited at once with `alpha`.
  void beginTransparencyGroup();
  void endTransparencyGroup(double alpha);

 private:
  void setSource(const Color& color, const Rect& rect);
  gfx::GraphicsContext& context_;
};

gfx::Rect toGfx(const Rect& r);
gfx::Color toGfx(const Color& c);

}  // namespace quorlane::ui

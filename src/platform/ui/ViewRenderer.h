#pragma once
// Paints a view tree depth first: shadow, background, sublayers, border, the
// view's own content, then its subviews, each clipped and faded as its view
// says. Hidden and nearly transparent views are skipped.

namespace quorlane::ui {

class Painter;
class View;

class ViewRenderer {
 public:
  // Paints `view` in its superview's coordinates (the window paints at the origin).
  static void render(View& view, Painter& painter);
};

}  // namespace quorlane::ui

/*
 * Paints one view and then, recursively, its subviews into a Painter. It uses the view's
 * presentation frame, alpha and bounds origin, so values in the middle of an animation are what
 * show. Each call wraps its work in a save and restore pair, so the translations, scale and clip
 * set for one view never reach its siblings.
 */
#include "platform/ui/ViewRenderer.h"

#include "platform/ui/Painter.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

void ViewRenderer::render(View& view, Painter& painter) {
  double alpha = view.presentationAlpha();
  // The 0.01 cut skips views that would paint almost nothing, and their whole subtree with them.
  if (view.isHidden() || alpha < 0.01) return;
  const Layer& layer = view.layer();
  Rect frame = view.presentationFrame();
  Rect bounds = view.bounds();
  AffineTransform t = view.transform();
  Point origin = view.presentationBoundsOrigin();
  // Unscaled size of the view's own coordinate space.
  Size size = bounds.size;
  Rect box{origin.x, origin.y, size.width, size.height};

  painter.save();
  painter.translate(frame.minX(), frame.minY());
  // Only a non-identity transform scales the drawing. A frame 200 wide over bounds 100 wide draws
  // at factor 2. The size check avoids dividing by zero.
  if (!t.isIdentity() && size.width > 0 && size.height > 0) painter.scale(frame.width() / size.width, frame.height() / size.height);
  painter.translate(-origin.x, -origin.y);
  // Below full opacity the subtree is painted into one group and faded once at the end, so
  // overlapping children fade together instead of each on its own.
  bool group = alpha < 1;
  if (group) painter.beginTransparencyGroup();
  if (layer.shadowOpacity() > 0) {
    painter.drawShadow(box, layer.cornerRadius(), layer.shadowColor(), layer.shadowOffset(), layer.shadowOpacity(),
                       layer.shadowRadius());
  }
  if (layer.masksToBounds()) painter.clip(box, layer.cornerRadius());
  Color background = view.backgroundColor();
  painter.fillRect(box, background, layer.cornerRadius());
  if (!layer.sublayers().empty()) {
    // Sublayers sit in the view's bounds space.
    painter.save();
    painter.translate(origin.x, origin.y);
    for (auto& sub : layer.sublayers()) sub->render(painter);
    painter.restore();
  }
  painter.strokeRect(box, layer.borderColor(), layer.borderWidth(), layer.cornerRadius());
  view.draw(painter, box);
  // Loops over a copy of the subview list, so a draw that changes the tree does not disturb the
  // loop.
  for (auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) render(*sub, painter);
  if (group) painter.endTransparencyGroup(alpha);
  painter.restore();
}

}  // namespace quorlane::ui


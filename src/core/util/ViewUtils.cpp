/*
 * Implements the frame helpers declared beside it. Every setter reads the frame, changes one part
 * through changeFrame and writes the frame back whole, so each call makes exactly one setFrame.
 * Getters read the frame without changing it.
 */
#include "core/util/ViewUtils.h"

namespace quorlane {

namespace {

template <class Change>
void changeFrame(ui::View& view, Change change) {
  ui::Rect frame = view.frame();
  change(frame);
  view.setFrame(frame);
}

}  // namespace

void setLeft(ui::View& view, double left) { changeFrame(view, [&](ui::Rect& f) { f.origin.x = left; }); }
void setTop(ui::View& view, double top) { changeFrame(view, [&](ui::Rect& f) { f.origin.y = top; }); }
void setRight(ui::View& view, double right) {
  // E.g. width 100 and right 300 give x 200; when both change, set the width first.
  changeFrame(view, [&](ui::Rect& f) { f.origin.x = right - f.size.width; });
}
void setBottom(ui::View& view, double bottom) {
  changeFrame(view, [&](ui::Rect& f) { f.origin.y = bottom - f.size.height; });
}
double centerX(const ui::View& view) { return view.frame().origin.x + view.frame().size.width / 2; }
double centerY(const ui::View& view) { return view.frame().origin.y + view.frame().size.height / 2; }
void setCenterX(ui::View& view, double x) {
  // E.g. width 100 and center 150 give x 100.
  changeFrame(view, [&](ui::Rect& f) { f.origin.x = x - f.size.width / 2; });
}
void setCenterY(ui::View& view, double y) {
  changeFrame(view, [&](ui::Rect& f) { f.origin.y = y - f.size.height / 2; });
}
void setWidth(ui::View& view, double width) { changeFrame(view, [&](ui::Rect& f) { f.size.width = width; }); }
void setHeight(ui::View& view, double height) { changeFrame(view, [&](ui::Rect& f) { f.size.height = height; }); }
ui::Point origin(const ui::View& view) { return view.frame().origin; }
void setOrigin(ui::View& view, ui::Point origin) { changeFrame(view, [&](ui::Rect& f) { f.origin = origin; }); }
ui::Size size(const ui::View& view) { return view.frame().size; }
void setSize(ui::View& view, ui::Size size) { changeFrame(view, [&](ui::Rect& f) { f.size = size; }); }

ui::Point clientToScreen(const ui::View& view, ui::Point point) {
  // The window is a view too, so its origin is added last.
  for (const ui::View* v = &view; v; v = v->superview()) point = point + v->frame().origin;
  return point;
}

// The loop ends only if each removeFromSuperview takes the view out of this list.
void removeAllSubviews(ui::View& view) {
  while (!view.subviews().empty()) view.subviews().front()->removeFromSuperview();
}

double contentHeight(const ui::ScrollView& view) { return view.contentSize().height; }

void setContentHeight(ui::ScrollView& view, double height) { view.setContentSize({view.frame().size.width, height}); }

}  // namespace quorlane

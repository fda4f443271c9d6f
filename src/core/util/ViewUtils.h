#pragma once
// Frame geometry of views one edge or measure at a time, in points, and the
// content height of scroll views.

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace quorlane {

// Each setter moves the frame (size kept) or resizes it (origin kept).
void setLeft(ui::View& view, double left);
void setTop(ui::View& view, double top);
void setRight(ui::View& view, double right);
void setBottom(ui::View& view, double bottom);
double centerX(const ui::View& view);
double centerY(const ui::View& view);
void setCenterX(ui::View& view, double x);
void setCenterY(ui::View& view, double y);
void setWidth(ui::View& view, double width);
void setHeight(ui::View& view, double height);
ui::Point origin(const ui::View& view);
void setOrigin(ui::View& view, ui::Point origin);
ui::Size size(const ui::View& view);
void setSize(ui::View& view, ui::Size size);

// The point plus the frame origins of the view and each of its superviews;
// bounds offsets and transforms are not taken into account.
ui::Point clientToScreen(const ui::View& view, ui::Point point);
void removeAllSubviews(ui::View& view);

double contentHeight(const ui::ScrollView& view);
// The content size becomes the view's width and this height.
void setContentHeight(ui::ScrollView& view, double height);

}  // namespace quorlane

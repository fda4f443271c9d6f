/*
 * Lays out a row or column from weak references to its arranged views, which are also added as
 * subviews. Layout and intrinsic size count only views still alive, still its subviews and not
 * hidden. Along the axis each view takes its intrinsic length, or its current length when that is
 * negative; across it the alignment decides width and offset. Each setter asks for a new layout.
 */
#include "platform/ui/StackView.h"

#include <algorithm>

namespace quorlane::ui {

StackView::StackView(const Rect& frame) : View(frame) {}

void StackView::setAxis(LayoutConstraintAxis axis) {
  axis_ = axis;
  setNeedsLayout();
}
void StackView::setSpacing(double spacing) {
  spacing_ = spacing;
  setNeedsLayout();
}
void StackView::setAlignment(StackViewAlignment alignment) {
  alignment_ = alignment;
  setNeedsLayout();
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view) {
  if (!view) return;
  arranged_.push_back(view);
  addSubview(view);
  setNeedsLayout();
}

void StackView::removeArrangedSubview(const View* view) {
  // The view stays a subview; without an arranged entry it is no longer laid out.
  std::erase_if(arranged_, [&](auto& w) { return w.lock().get() == view; });
  setNeedsLayout();
}

std::vector<std::shared_ptr<View>> StackView::shownViews() const {
  std::vector<std::shared_ptr<View>> views;
  for (auto& w : arranged_) {
    // A view moved to another superview or hidden takes no room and no spacing.
    if (auto v = w.lock(); v && v->superview() == this && !v->isHidden()) views.push_back(v);
  }
  return views;
}

double StackView::lengthOf(const View& view) const {
  Size intrinsic = view.intrinsicContentSize();
  bool vertical = axis_ == LayoutConstraintAxis::Vertical;
  double natural = vertical ? intrinsic.height : intrinsic.width;
  // A negative intrinsic length means the view has none, so its current frame length is kept.
  return natural >= 0 ? natural : (vertical ? view.height() : view.width());
}

Size StackView::intrinsicContentSize() const {
  auto views = shownViews();
  double along = 0, across = 0;
  bool vertical = axis_ == LayoutConstraintAxis::Vertical;
  for (auto& v : views) {
    along += lengthOf(*v);
    Size s = v->intrinsicContentSize();
    across = std::max(across, vertical ? (s.width >= 0 ? s.width : v->width()) : (s.height >= 0 ? s.height : v->height()));
  }
  // Spacing goes only between views: lengths 20, 30 and 10 with spacing 8 give 60 + 16 = 76.
  if (views.size() > 1) along += spacing_ * double(views.size() - 1);
  return vertical ? Size{across, along} : Size{along, across};
}

void StackView::layoutSubviews() {
  Rect b = bounds();
  bool vertical = axis_ == LayoutConstraintAxis::Vertical;
  double pos = 0;
  for (auto& v : shownViews()) {
    double length = lengthOf(*v);
    double room = vertical ? b.width() : b.height();
    Size s = v->intrinsicContentSize();
    double natural = vertical ? (s.width >= 0 ? s.width : v->width()) : (s.height >= 0 ? s.height : v->height());
    // With room 100 and a natural width of 60, Center gives offset 20, Trailing 40, and Fill
    // stretches to 100; a view is never wider than the stack.
    double cross = alignment_ == StackViewAlignment::Fill ? room : std::min(room, natural);
    double offset = alignment_ == StackViewAlignment::Center     ? (room - cross) / 2
                    : alignment_ == StackViewAlignment::Trailing ? room - cross
                                                                 : 0;
    v->setFrame(vertical ? Rect{offset, pos, cross, length} : Rect{pos, offset, length, cross});
    // Spacing is also added after the last view, but pos is not read again.
    pos += length + spacing_;
  }
}

}  // namespace quorlane::ui

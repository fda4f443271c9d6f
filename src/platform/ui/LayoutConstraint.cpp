/*
 * Builds equality constraints and lays out a container's subviews from them. Activation installs a
 * constraint on the superview of its first view. solve evaluates each constraint into a value for
 * one attribute (the second item's attribute times the multiplier, plus the constant), collects
 * those per axis, derives origin and size, and sets the frame. A sibling is read through its
 * current frame, so the whole pass runs three times to let short chains settle.
 */
#include "platform/ui/LayoutConstraint.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

namespace {

// What is known of one view along one axis.
struct Axis {
  // Each field holds the last value a constraint assigned; a later constraint on the same
  // attribute overwrites an earlier one.
  std::optional<double> min, max, size, center;
};

struct Known {
  Axis x, y;
};

// The rectangle of an item in the container's coordinates.
Rect itemRect(const LayoutItem& item, const View& container) {
  // The container is measured from its own origin rather than its frame, since its subviews are
  // placed in its coordinates.
  if (item.view == &container) {
    Rect b = container.bounds();
    Rect r{0, 0, b.width(), b.height()};
    return item.safeArea ? r.inset(container.safeAreaInsets()) : r;
  }
  Rect f = item.view->frame();
  if (item.safeArea) f = f.inset(item.view->safeAreaInsets());
  return f;
}

double valueOf(const Rect& r, LayoutAttribute a) {
  using A = LayoutAttribute;
  switch (a) {
    case A::Left:
    case A::Leading: return r.minX();
    case A::Right:
    case A::Trailing: return r.maxX();
    case A::Top: return r.minY();
    case A::Bottom: return r.maxY();
    case A::Width: return r.width();
    case A::Height: return r.height();
    case A::CenterX: return r.midX();
    case A::CenterY: return r.midY();
    case A::NotAnAttribute: break;
  }
  return 0;
}

void assign(Known& k, LayoutAttribute a, double v) {
  using A = LayoutAttribute;
  switch (a) {
    case A::Left:
    case A::Leading: k.x.min = v; break;
    case A::Right:
    case A::Trailing: k.x.max = v; break;
    case A::Top: k.y.min = v; break;
    case A::Bottom: k.y.max = v; break;
    case A::Width: k.x.size = v; break;
    case A::Height: k.y.size = v; break;
    case A::CenterX: k.x.center = v; break;
    case A::CenterY: k.y.center = v; break;
    case A::NotAnAttribute: break;
  }
}

// Fills in the axis from what is known, falling back to the intrinsic size
// and then to the current frame.
std::pair<double, double> resolve(const Axis& a, double currentMin, double currentSize, double intrinsic) {
  std::optional<double> size = a.size;
  if (!size && a.min && a.max) size = *a.max - *a.min;
  // A centre and one edge give twice their distance: centre 50 with min 30 gives size 40.
  if (!size && a.center && a.min) size = 2 * (*a.center - *a.min);
  if (!size && a.center && a.max) size = 2 * (*a.max - *a.center);
  // A negative intrinsic size falls back to the current frame size.
  if (!size) size = intrinsic >= 0 ? intrinsic : currentSize;
  // The origin comes from the minimum edge, else the maximum minus the size, else the centre minus
  // half, else stays as it was; e.g. max 100 with size 40 gives 60.
  double min = a.min ? *a.min : a.max ? *a.max - *size : a.center ? *a.center - *size / 2 : currentMin;
  // A negative derived size, such as max less than min, becomes zero while the origin stays as
  // computed.
  return {min, std::max(0.0, *size)};
}

}  // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(LayoutItem first, LayoutAttribute firstAttribute,
                                                                       LayoutItem second,
                                                                       LayoutAttribute secondAttribute,
                                                                       double multiplier, double constant) {
  auto c = std::make_shared<LayoutConstraint>();
  c->first_ = first;
  c->firstAttribute_ = firstAttribute;
  c->second_ = second;
  c->secondAttribute_ = secondAttribute;
  c->multiplier_ = multiplier;
  c->constant_ = constant;
  return c;
}

void LayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  for (auto& c : constraints) c->setActive(true);
}

void LayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  for (auto& c : constraints) c->setActive(false);
}

void LayoutConstraint::setActive(bool active) {
  if (active == isActive()) return;
  if (!active) {
    View* host = installedOn_;
    installedOn_ = nullptr;
    host->removeConstraint(this);
    return;
  }
  View* host = first_.view ? first_.view->superview() : nullptr;
  if (!host) {
    QLOG_WARN("a constraint whose view has no superview cannot be activated");
    return;
  }
  installedOn_ = host;
  host->addConstraint(shared_from_this());
}

void LayoutConstraint::setConstant(double constant) {
  constant_ = constant;
  if (installedOn_) installedOn_->setNeedsLayout();
}

void LayoutConstraint::solve(View& container, const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  std::map<View*, Known> known;
  // A few passes let a view placed against a sibling follow that sibling.
  for (int pass = 0; pass < 3; ++pass) {
    // The table is rebuilt each pass, so only the applied frames carry over from one pass to the
    // next.
    known.clear();
    for (auto& c : constraints) {
      View* v = c->first_.view;
      // Only direct subviews of this container that opt out of autoresizing translation are
      // placed; all others keep their frames.
      if (!v || v->superview() != &container || v->translatesAutoresizingMaskIntoConstraints()) continue;
      double base = 0;
      // With no second item the value is just the constant, e.g. a width equal to 120.
      if (c->second_.view && c->secondAttribute_ != LayoutAttribute::NotAnAttribute) {
        base = valueOf(itemRect(c->second_, container), c->secondAttribute_) * c->multiplier_;
      }
      // An axis that no constraint touched still goes through resolve and takes the intrinsic size
      // or, if that is negative, the current frame.
      assign(known[v], c->firstAttribute_, base + c->constant_);
    }
    for (auto& [v, k] : known) {
      Rect f = v->frame();
      Size intrinsic = v->intrinsicContentSize();
      auto [x, w] = resolve(k.x, f.x(), f.width(), intrinsic.width);
      auto [y, h] = resolve(k.y, f.y(), f.height(), intrinsic.height);
      v->applyFrame({x, y, w, h});
    }
  }
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchor(const LayoutAnchor& other,
                                                                        double constant) const {
  return LayoutConstraint::constraintWithItem(item_, attribute_, other.item_, other.attribute_, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const {
  return LayoutConstraint::constraintWithItem(item_, attribute_, {}, LayoutAttribute::NotAnAttribute, 1, constant);
}

}  // namespace quorlane::ui

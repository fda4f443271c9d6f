/*
 * Views form a tree: each one owns its subviews through shared_ptr, keeps a raw superview_ pointer
 * back up, and owns a layer. Geometry is kept as an untransformed frame plus a scale-and-translate
 * transform about the centre, and frame(), hit testing and point conversion are all derived from
 * that pair. Setters first hand the old value to recordChange, so an open animation block can
 * animate it, and then mark layout or display. Marks reach the window, which redraws later. Tree
 * changes, layout and the destructor must run on the main thread.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/MainThreadCheck.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {

namespace {

void assertMainThread() { requireMainThread("a view"); }

// A frame that cannot be drawn is refused with a log line; a negative size is
// taken as empty.
std::optional<Rect> sanitized(const Rect& frame, const char* what) {
  // A frame or bounds that is not finite is refused whole, and the caller keeps its old value.
  if (!isFinite(frame)) {
    QLOG_WARN("ignoring {} with a non-finite value ({}, {}, {}, {})", what, frame.x(), frame.y(), frame.width(),
              frame.height());
    return std::nullopt;
  }
  if (frame.width() < 0 || frame.height() < 0) {
    QLOG_WARN("{} with negative size ({} x {}) taken as empty", what, frame.width(), frame.height());
    // For example, (10, 10, -5, 20) becomes (10, 10, 0, 20); the origin is left as it is.
    return Rect(frame.x(), frame.y(), std::max(0.0, frame.width()), std::max(0.0, frame.height()));
  }
  return frame;
}

// Spreads the change of the superview's length over the flexible parts of one
// axis in proportion to their current lengths (evenly when all are zero). A
// view with no flexible part keeps its leading edge and length.
void resizeAxis(double& origin, double& length, double oldSuper, double newSuper, bool flexLead, bool flexLength,
                bool flexTrail) {
  double delta = newSuper - oldSuper;
  int flexible = int(flexLead) + int(flexLength) + int(flexTrail);
  // A view with nothing flexible on this axis, or an unchanged superview, is left alone.
  if (delta == 0 || flexible == 0) return;
  double lead = origin;
  double trail = oldSuper - (origin + length);
  // Old superview 100, new 150, origin 10, length 20, so the trailing margin is 70. With a
  // flexible width and trailing margin, total = 90 and the width grows by 50 * 20 / 90, about
  // 11.1. The origin stays put, and the trailing margin takes the remaining 38.9 by itself.
  double total = (flexLead ? lead : 0) + (flexLength ? length : 0) + (flexTrail ? trail : 0);
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    // When every flexible part has length zero, the change is split evenly between them.
    return total != 0 ? delta * part / total : delta / flexible;
  };
  origin += share(flexLead, lead);
  // Shrinking never drives the length below zero.
  length = std::max(0.0, length + share(flexLength, length));
}

}  // namespace

View::View() : View(Rect{}) {}

// The layer points back at its view until the destructor clears the pointer.
View::View(const Rect& frame) : layer_(std::make_shared<Layer>()) {
  layer_->owner_ = this;
  // A frame refused at construction leaves an empty rect at the origin.
  untransformedFrame_ = sanitized(frame, "frame").value_or(Rect{});
}

View::~View() {
  // The last reference to a view must go on the main thread too.
  assertMainThread();
  // Subviews held elsewhere outlive this view, so their back-pointers are cleared first.
  for (auto& sub : subviews_) sub->superview_ = nullptr;
  layer_->owner_ = nullptr;
  for (auto& g : gestureRecognizers_) g->detachFromView();
}

// MARK: geometry

Rect View::frame() const {
  // The untransformed frame is scaled about its centre and moved by (tx, ty). For (0, 0, 100, 50)
  // with sx = 2 and tx = 10, the centre is (60, 25), the width 200, and the frame (-40, 0, 200,
  // 50).
  if (transform_.isIdentity()) return untransformedFrame_;
  Point c = center();
  double w = untransformedFrame_.width() * std::abs(transform_.sx);
  double h = untransformedFrame_.height() * std::abs(transform_.sy);
  return {c.x - w / 2, c.y - h / 2, w, h};
}

Point View::center() const {
  return {untransformedFrame_.midX() + transform_.tx, untransformedFrame_.midY() + transform_.ty};
}

void View::setFrame(const Rect& requested) {
  assertMainThread();
  auto frame = sanitized(requested, "frame");
  if (!frame) return;
  // The old frame is handed over before the change, so an open animation block can start from it.
  recordChange(AnimatedProperty::Frame, this->frame());
  applyFrame(*frame);
}

void View::applyFrame(const Rect& frame) {
  Rect untransformed = frame;
  if (!transform_.isIdentity()) {
    double w = frame.width() / std::abs(transform_.sx), h = frame.height() / std::abs(transform_.sy);
    // Undoes frame(): sizes are divided by the scale and the translation is removed from the
    // centre. Frame (-40, 0, 200, 50) with sx = 2 and tx = 10 gives back (0, 0, 100, 50).
    untransformed = {frame.midX() - transform_.tx - w / 2, frame.midY() - transform_.ty - h / 2, w, h};
  }
  Size old = untransformedFrame_.size;
  // An identical frame triggers no layout or redraw.
  if (untransformed == untransformedFrame_) return;
  untransformedFrame_ = untransformed;
  // The superview repaints because the area this view used to cover may now be uncovered.
  if (superview_) superview_->setNeedsDisplay();
  // Only a change of size autoresizes the subviews and asks for layout; a move alone does not.
  if (old != untransformed.size) {
    resizeSubviews(old);
    setNeedsLayout();
    boundsSizeDidChange(old);
  }
  setNeedsDisplay();
}

void View::setBounds(const Rect& requested) {
  auto bounds = sanitized(requested, "bounds");
  if (!bounds) return;
  // A new bounds origin shifts what is drawn inside the view, as scrolling does, without moving
  // its frame.
  if (bounds->origin != boundsOrigin_) {
    recordChange(AnimatedProperty::BoundsOrigin, boundsOrigin_);
    boundsOrigin_ = bounds->origin;
    setNeedsLayout();
    setNeedsDisplay();
  }
  Size old = untransformedFrame_.size;
  if (bounds->size != old) {
    // The centre stays where it is.
    recordChange(AnimatedProperty::Frame, frame());
    // The new size is applied to the untransformed frame about its current centre; the transform
    // is left as it is.
    Point c{untransformedFrame_.midX(), untransformedFrame_.midY()};
    untransformedFrame_ = {c.x - bounds->width() / 2, c.y - bounds->height() / 2, bounds->width(), bounds->height()};
    resizeSubviews(old);
    setNeedsLayout();
    boundsSizeDidChange(old);
    setNeedsDisplay();
  }
}

void View::setCenter(Point c) {
  Rect f = frame();
  // Keeps the current frame size and centres it on c. setFrame then undoes any transform.
  setFrame({c.x - f.width() / 2, c.y - f.height() / 2, f.width(), f.height()});
}

void View::setTransform(const AffineTransform& transform) {
  // A zero or non-finite scale is refused, because applyFrame and convertFromSuperview divide by
  // it.
  if (transform.sx == 0 || transform.sy == 0 || !std::isfinite(transform.sx) || !std::isfinite(transform.sy)) {
    QLOG_WARN("ignoring a transform that cannot be inverted");
    return;
  }
  recordChange(AnimatedProperty::Frame, frame());
  transform_ = transform;
  // The frame the superview sees changes, so the superview lays out again.
  if (superview_) superview_->setNeedsLayout();
  setNeedsDisplay();
}

void View::resizeSubviews(Size oldSize) {
  if (!autoresizesSubviews_) return;
  Size newSize = untransformedFrame_.size;
  for (auto& sub : subviews_) {
    // Only subviews that translate their autoresizing mask are resized here.
    if (sub->translatesAutoresizingMask_) sub->autoresize(oldSize, newSize);
  }
}

void View::autoresize(Size oldSuper, Size newSuper) {
  AutoresizingMask m = autoresizingMask_;
  if (m == autoresizing::None) return;
  Rect f = frame();
  double x = f.x(), w = f.width(), y = f.y(), h = f.height();
  resizeAxis(x, w, oldSuper.width, newSuper.width, m & autoresizing::FlexibleLeftMargin,
             m & autoresizing::FlexibleWidth, m & autoresizing::FlexibleRightMargin);
  resizeAxis(y, h, oldSuper.height, newSuper.height, m & autoresizing::FlexibleTopMargin,
             m & autoresizing::FlexibleHeight, m & autoresizing::FlexibleBottomMargin);
  // The pre-resize frame is recorded, so a resize made inside an animation block is animated.
  recordChange(AnimatedProperty::Frame, f);
  applyFrame({x, y, w, h});
}

// MARK: tree

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  assertMainThread();
  // A null view or the view itself is ignored.
  if (!view || view.get() == this) return;
  // True when this view is the new view or lies inside it, so inserting it here would make a
  // cycle.
  if (isDescendantOfView(view.get())) {
    QLOG_ERROR("refusing to add a view inside its own subtree");
    return;
  }
  std::shared_ptr<View> keep = view;  // the old superview may hold the last reference
  // Captured before the move, so the window notification below fires only when the window really
  // changes.
  Window* oldWindow = view->window();
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    size_t at = size_t(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts positions before the removal. For [A, B, C], moving A to index 3 erases A
    // to leave [B, C], the index drops to 2, and the result is [B, C, A].
    if (index > at) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    setNeedsDisplay();
    return;
  }
  view->willMoveToSuperview(this);
  // The old superview drops the view after willMoveToSuperview, so the view can still see where it
  // came from.
  if (view->superview_) view->detach();
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  view->superview_ = this;
  view->setNeedsLayout();
  didAddSubview(view.get());
  view->didMoveToSuperview();
  // A move between two views in the same window sends no window notification.
  if (view->window() != oldWindow) view->notifyMovedToWindow();
  setNeedsDisplay();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
  size_t index = it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin());
  insertSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
  // Inserts one past the sibling. A sibling not found makes it the frontmost view.
  size_t index = it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1;
  insertSubview(view, index);
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  // The view moves to the end of the list, where it is drawn last and hit-tested first.
  std::rotate(it, it + 1, subviews_.end());
  setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  // The view moves to index 0, which puts it behind every sibling.
  std::rotate(subviews_.begin(), it, it + 1);
  setNeedsDisplay();
}

// Requires a non-null superview_; both callers check it first.
void View::detach() {
  View* parent = superview_;
  parent->willRemoveSubview(this);
  // The window is told while the view is still attached, so window() can still find it.
  if (Window* w = window()) w->viewWillLeave(this);
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(), [&](auto& v) { return v.get() == this; });
  // Cleared before the erase, because the erase may destroy this view.
  superview_ = nullptr;
  parent->setNeedsDisplay();
  if (it != parent->subviews_.end()) parent->subviews_.erase(it);  // may release this view last
}

void View::removeFromSuperview() {
  assertMainThread();
  if (!superview_) return;
  // Keeps this view alive through detach, whose erase may drop the last other reference.
  auto keep = shared();
  // Read before detach, since afterwards window() no longer reaches the window.
  bool hadWindow = window() != nullptr;
  willMoveToSuperview(nullptr);
  detach();
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Walks a copy, since didMoveToWindow may add or remove subviews.
  for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->notifyMovedToWindow();
}

Point View::clientToScreen(Point p) const {
  // Adds each view's frame origin all the way to the root. Bounds origins are not subtracted.
  for (const View* v = this; v; v = v->superview_) p = p + v->frame().origin;
  return p;
}

// Each removal erases the front entry, so the loop ends once the list is empty.
void View::removeAllSubviews() {
  while (!subviews_.empty()) subviews_.front()->removeFromSuperview();
}

bool View::isDescendantOfView(const View* view) const {
  // A view counts as its own descendant.
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  // Only a tree whose root is a Window has a window.
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

View* View::viewWithTag(int tag) {
  // Depth-first search in which a view checks itself first, then its subviews in back-to-front
  // order.
  if (tag_ == tag) return this;
  for (auto& sub : subviews_) {
    if (View* found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// MARK: appearance

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  if (hidden) {
    // The window is told when a view hides, but not when it shows again.
    if (Window* w = window()) w->viewWillLeave(this);
  }
  if (superview_) superview_->setNeedsDisplay();
}

void View::setAlpha(double alpha) {
  if (!std::isfinite(alpha)) {
    QLOG_WARN("ignoring a non-finite alpha");
    return;
  }
  recordChange(AnimatedProperty::Alpha, alpha_);
  // The old value is recorded before the new one is clamped into [0, 1].
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  if (superview_) superview_->setNeedsDisplay();
}

void View::setBackgroundColor(const Color& color) {
  recordChange(AnimatedProperty::BackgroundColor, layer_->backgroundColor());
  layer_->setBackgroundColor(color);
}

void View::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

Color View::tintColor() const {
  for (const View* v = this; v; v = v->superview_) {
    // The nearest view up the chain with its own tint wins; system blue is the fallback.
    if (v->tintColor_) return *v->tintColor_;
  }
  return Color::systemBlueColor();
}

void View::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  setNeedsDisplay();
}

// MARK: layout

void View::setNeedsLayout() {
  assertMainThread();
  // Asking for layout also asks for a redraw.
  needsLayout_ = true;
  setNeedsDisplay();
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the callbacks run, so a layout that asks for another layout is honoured on
    // the next pass. The controller's hooks surround constraint solving and layoutSubviews.
    needsLayout_ = false;
    if (viewController_) viewController_->viewWillLayoutSubviews();
    applyConstraints();
    layoutSubviews();
    if (viewController_) viewController_->viewDidLayoutSubviews();
  }
  // Layout may add or remove subviews; walk a copy.
  auto subs = subviews_;
  for (auto& sub : subs) {
    // Skips subviews that this layout pass removed.
    if (sub->superview_ == this) sub->layoutIfNeeded();
  }
}

void View::layoutSubviews() {}

// By default a view fits its current size, so sizeToFit leaves it unchanged.
Size View::sizeThatFits(Size) const { return untransformedFrame_.size; }

void View::sizeToFit() {
  Size s = sizeThatFits({untransformedFrame_.width(), untransformedFrame_.height()});
  Rect f = frame();
  setFrame({f.x(), f.y(), s.width, s.height});
}

EdgeInsets View::safeAreaInsets() const {
  Window* w = window();
  if (!w) return {};
  EdgeInsets unsafe = w->windowSafeAreaInsets();
  // With no unsafe edges on the window, the result is zero and no conversion is needed.
  if (unsafe == EdgeInsets{}) return {};
  Rect inWindow = convertRectToView(bounds(), nullptr);
  Rect safe = w->bounds().inset(unsafe);
  // Each inset is how far the unsafe band overlaps the view, clamped to the view's extent. With a
  // window top inset of 44 and the view at window y = 20 and 100 tall, the top inset is 24.
  return {std::clamp(safe.minY() - inWindow.minY(), 0.0, inWindow.height()),
          std::clamp(safe.minX() - inWindow.minX(), 0.0, inWindow.width()),
          std::clamp(inWindow.maxY() - safe.maxY(), 0.0, inWindow.height()),
          std::clamp(inWindow.maxX() - safe.maxX(), 0.0, inWindow.width())};
}

void View::setLayoutMargins(const EdgeInsets& margins) {
  layoutMargins_ = margins;
  setNeedsLayout();
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
  translatesAutoresizingMask_ = translates;
  if (superview_) superview_->setNeedsLayout();
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint) {
  if (!constraint) return;
  constraints_.push_back(std::move(constraint));
  setNeedsLayout();
}

void View::removeConstraint(const LayoutConstraint* constraint) {
  // Matches by pointer and removes every entry holding that constraint.
  std::erase_if(constraints_, [&](auto& c) { return c.get() == constraint; });
  setNeedsLayout();
}

void View::applyConstraints() {
  if (!constraints_.empty()) LayoutConstraint::solve(*this, constraints_);
}

// MARK: drawing

void View::setNeedsDisplay() {
  // Off-window views mark nothing, since window() returns null.
  if (Window* w = window()) w->markDirty();
}

void View::draw(Painter&, const Rect&) {}

// MARK: hit testing and coordinates

bool View::pointInside(Point p) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
  // Hidden views, views with alpha below 0.01 and views with interaction disabled hide their whole
  // subtree from touches.
  if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_) return nullptr;
  if (!pointInside(p)) return nullptr;
  auto subs = subviews_;
  // Walks from the last subview, the frontmost, so the top view wins. Each test uses the point in
  // that subview's own coordinates.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->convertFromSuperview(p))) return hit;
  }
  // When no subview claims the point, this view does.
  return shared();
}

Point View::convertToSuperview(Point p) const {
  Size s = untransformedFrame_.size;
  // The point is taken relative to the centre after removing the bounds origin, then scaled and
  // placed at the centre in the superview. For a 100 by 50 view centred at (60, 25) with sx = 2,
  // the local point (0, 0) becomes (-40, 0).
  Point local{p.x - boundsOrigin_.x - s.width / 2, p.y - boundsOrigin_.y - s.height / 2};
  Point c = center();
  return {c.x + local.x * transform_.sx, c.y + local.y * transform_.sy};
}

Point View::convertFromSuperview(Point p) const {
  Size s = untransformedFrame_.size;
  Point c = center();
  // The exact inverse of convertToSuperview; setTransform keeps the scales nonzero.
  Point local{(p.x - c.x) / transform_.sx, (p.y - c.y) / transform_.sy};
  return {local.x + s.width / 2 + boundsOrigin_.x, local.y + s.height / 2 + boundsOrigin_.y};
}

Point View::convertPointToView(Point p, const View* view) const {
  // Up to the root, then down to the target.
  for (const View* v = this; v->superview_; v = v->superview_) p = v->convertToSuperview(p);
  return view ? view->convertPointFromView(p, nullptr) : p;
}

Point View::convertPointFromView(Point p, const View* view) const {
  // The point is first brought to root coordinates, then passed down the chain from the root's
  // child to this view.
  if (view) p = view->convertPointToView(p, nullptr);
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->convertFromSuperview(p);
  return p;
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
  Point a = convertPointToView(r.origin, view);
  Point b = convertPointToView({r.maxX(), r.maxY()}, view);
  // Both corners are converted and reordered, so a negative scale that swaps them still gives a
  // non-negative size.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
  Point a = convertPointFromView(r.origin, view);
  Point b = convertPointFromView({r.maxX(), r.maxY()}, view);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// MARK: gestures, editing, responder chain

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // The recognizer is attached before it is stored.
  recognizer->attachToView(this);
  gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [&](auto& g) { return g.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  (*it)->detachFromView();
  gestureRecognizers_.erase(it);
}

bool View::endEditing(bool force) {
  Window* w = window();
  // A view outside any window has no editing to end and reports success.
  if (!w) return true;
  auto* responder = dynamic_cast<View*>(w->firstResponder());
  // A first responder outside this subtree is left alone and counts as success.
  if (!responder || !responder->isDescendantOfView(this)) return true;
  if (force) {
    // With force, the responder cannot refuse, and the result is always true.
    w->forceResignFirstResponder();
    return true;
  }
  return responder->resignFirstResponder();
}

Responder* View::nextResponder() const {
  // A view's controller comes before its superview in the responder chain.
  if (viewController_) return viewController_;
  return superview_;
}

// MARK: animation

void View::recordChange(AnimatedProperty property, AnimatedValue from) {
  auto& animator = Animator::shared();
  auto now = Clock::current().now();
  // Finished tracks are dropped first, so a finished animation never counts as one to interrupt.
  std::erase_if(tracks_, [&](const AnimationTrack& t) { return t.finished(now); });
  // A change outside an animation block leaves running animations alone:
  // they finish on time and the screen shows the new value afterwards.
  auto track = animator.capture(property, std::move(from));
  // Outside an animation block, or with animations disabled, no track comes back.
  if (!track) return;
  auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](auto& t) { return t.property == property; });
  if (it != tracks_.end()) {
    // The same block setting the property again keeps its starting value.
    if (it->animation == track->animation) return;
    // A later animation takes over: the screen goes on from where it is now.
    animator.interrupt(it->animation);
    // The new animation starts from the interrupted one's on-screen value, not from the old model
    // value.
    track->from = std::visit(
        [&](auto& old) -> AnimatedValue {
          using T = std::decay_t<decltype(old)>;
          return presentationValue<T>(property);
        },
        track->from);
    tracks_.erase(it);
  }
  tracks_.push_back(std::move(*track));
}

const AnimationTrack* View::trackFor(AnimatedProperty property) const {
  for (auto& t : tracks_) {
    if (t.property == property) return &t;
  }
  return nullptr;
}

namespace {
double lerp(double a, double b, double t) { return a + (b - a) * t; }
Rect lerp(const Rect& a, const Rect& b, double t) {
  return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t)};
}
Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
Color lerp(const Color& a, const Color& b, double t) { return a.interpolate(b, t); }
}  // namespace

template <class T>
T View::presentationValue(AnimatedProperty property) const {
  // The model value is the one already set. A running track moves from its start value toward it.
  T model;
  if constexpr (std::is_same_v<T, Rect>) model = frame();
  if constexpr (std::is_same_v<T, Point>) model = boundsOrigin_;
  if constexpr (std::is_same_v<T, double>) model = alpha_;
  if constexpr (std::is_same_v<T, Color>) model = backgroundColor();
  const AnimationTrack* track = trackFor(property);
  if (!track) return model;
  const T* from = std::get_if<T>(&track->from);
  if (!from) return model;
  // With alpha animating from 0 to 1 and progress 0.25, the presentation alpha is 0.25.
  return lerp(*from, model, track->progress(Clock::current().now()));
}

// recordChange uses every kind of value before the definition above; clang
// instantiates only what it sees used after it.
template Rect View::presentationValue<Rect>(AnimatedProperty) const;
template Point View::presentationValue<Point>(AnimatedProperty) const;
template double View::presentationValue<double>(AnimatedProperty) const;
template Color View::presentationValue<Color>(AnimatedProperty) const;

Rect View::presentationFrame() const { return presentationValue<Rect>(AnimatedProperty::Frame); }
double View::presentationAlpha() const { return presentationValue<double>(AnimatedProperty::Alpha); }
Point View::presentationBoundsOrigin() const {
  return presentationValue<Point>(AnimatedProperty::BoundsOrigin);
}

bool View::hasRunningAnimations() const {
  auto now = Clock::current().now();
  return std::any_of(tracks_.begin(), tracks_.end(), [&](auto& t) { return !t.finished(now); });
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  animateWithDuration(duration, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  auto& animator = Animator::shared();
  animator.begin(duration, delay);
  // A null animation block still opens and commits, so the completion still reaches the animator.
  if (animations) animations();
  animator.commit(std::move(completion));
}

// Opens a block with a default duration of 0.2 seconds. The context pointer is ignored.
void View::beginAnimations(const std::string& name, void*) { Animator::shared().begin(0.2, 0, name); }
void View::setAnimationDuration(double duration) { Animator::shared().setDuration(duration); }
void View::commitAnimations() { Animator::shared().commit({}); }
void View::setAnimationsEnabled(bool enabled) { Animator::shared().setEnabled(enabled); }
bool View::areAnimationsEnabled() { return Animator::shared().enabled(); }

void View::performWithoutAnimation(const std::function<void()>& changes) {
  auto& animator = Animator::shared();
  bool was = animator.enabled();
  animator.setEnabled(false);
  if (changes) changes();
  // The earlier state is restored rather than forced on, so nested calls keep an outer disable.
  animator.setEnabled(was);
}

}  // namespace quorlane::ui

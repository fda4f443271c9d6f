#pragma once
// A rectangle of the retained view tree, in points. A superview owns its
// subviews and keeps them in drawing order; views live on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AnimationTrack.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class GestureRecognizer;
class Painter;
class ViewController;
class Window;

class View : public Responder {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  std::shared_ptr<View> shared() { return std::static_pointer_cast<View>(shared_from_this()); }

  // Geometry. The frame is in the superview's coordinates; the bounds origin
  // is where the content is scrolled to.
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  Rect bounds() const { return {boundsOrigin_, untransformedFrame_.size}; }
  virtual void setBounds(const Rect& bounds);
  Point center() const;
  void setCenter(Point center);
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);

  // Frame accessors: the edge and centre setters move the frame and keep its
  // size; the size setters keep the origin.
  double left() const { return frame().minX(); }
  double top() const { return frame().minY(); }
  double right() const { return frame().maxX(); }
  double bottom() const { return frame().maxY(); }
  double width() const { return frame().width(); }
  double height() const { return frame().height(); }
  double centerX() const { return frame().midX(); }
  double centerY() const { return frame().midY(); }
  Point origin() const { return frame().origin; }
  Size size() const { return frame().size; }
  void setLeft(double x) { setOrigin({x, top()}); }
  void setTop(double y) { setOrigin({left(), y}); }
  void setRight(double x) { setOrigin({x - width(), top()}); }
  void setBottom(double y) { setOrigin({left(), y - height()}); }
  void setCenterX(double x) { setOrigin({x - width() / 2, top()}); }
  void setCenterY(double y) { setOrigin({left(), y - height() / 2}); }
  void setWidth(double w) { setSize({w, height()}); }
  void setHeight(double h) { setSize({width(), h}); }
  void setOrigin(Point p) { setFrame({p, size()}); }
  void setSize(Size s) { setFrame({origin(), s}); }
  // The point plus the frame origins of this view and every ancestor, the
  // window included (scrolling and transforms left out).
  Point clientToScreen(Point p) const;
  void removeAllSubviews();

  // Tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  Window* window() const;

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // This view or the first descendant (depth first) carrying `tag`.
  View* viewWithTag(int tag);

  // Appearance.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  Color backgroundColor() const { return layer_->backgroundColor(); }
  virtual void setBackgroundColor(const Color& color);
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  Layer& layer() const { return *layer_; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  Color tintColor() const;
  void setTintColor(std::optional<Color> color);

  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return false; }

  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  // The text a reader (or the test driver) finds the view by: the title of a
  // button, the text of a label, otherwise the accessibility label.
  virtual std::string displayText() const { return accessibilityLabel_; }
  // Class name used by the driver's tree dump and class queries.
  virtual const char* className() const { return "View"; }

  // Layout.
  AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs pending layout of this view and everything below it.
  void layoutIfNeeded();
  virtual void layoutSubviews();
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // The size the content wants; -1 on an axis that has no preference.
  virtual Size intrinsicContentSize() const { return {-1, -1}; }

  // Insets of the window's unsafe edges that fall inside this view.
  EdgeInsets safeAreaInsets() const;
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const EdgeInsets& margins);

  // Constraints (a small subset: equalities between edges, sizes and centres).
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
  void removeConstraint(const LayoutConstraint* constraint);
  // Anchors of the view's edges and of its safe area, for constraints.
  LayoutGuide anchors() { return {{this, false}}; }
  LayoutGuide safeAreaLayoutGuide() { return {{this, true}}; }

  // Drawing.
  void setNeedsDisplay();
  // Draws the view's own content in its bounds coordinates, after the
  // background, sublayers and border and before the subviews.
  virtual void draw(Painter& painter, const Rect& rect);

  // Hit testing and coordinates.
  virtual bool pointInside(Point point) const;
  // The deepest visible, interactive view under `point` (own coordinates).
  virtual std::shared_ptr<View> hitTest(Point point);
  // A null view stands for the window.
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;
  Point convertToSuperview(Point point) const;
  Point convertFromSuperview(Point point) const;

  // Gestures.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

  // Editing: resigns the first responder inside this view.
  bool endEditing(bool force);

  // The controller whose view this is, if any.
  ViewController* viewController() const { return viewController_; }

  Responder* nextResponder() const override;
  Window* responderWindow() const override { return window(); }

  // Block animations: the model values set inside `animations` change at
  // once; the screen follows over `duration` seconds and `completion` runs
  // after it on the Clock, with false when a later animation took over.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool)> completion = {});
  static void animateWithDuration(double duration, double delay, const std::function<void()>& animations,
                                  std::function<void(bool)> completion);
  // Named animations: changes between begin and commit animate together.
  static void beginAnimations(const std::string& name, void* context = nullptr);
  static void setAnimationDuration(double duration);
  static void commitAnimations();
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();
  static void performWithoutAnimation(const std::function<void()>& changes);

  // What the screen shows now: the model value, or the value on its way to
  // it while an animation runs.
  Rect presentationFrame() const;
  double presentationAlpha() const;
  Point presentationBoundsOrigin() const;
  bool hasRunningAnimations() const;

 protected:
  // Hooks for subclasses.
  virtual void willMoveToSuperview(View* /*superview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* /*subview*/) {}
  virtual void willRemoveSubview(View* /*subview*/) {}
  // The bounds size changed (after subviews were autoresized).
  virtual void boundsSizeDidChange(Size /*old*/) {}

  // Animated property changes go through here so an animation can pick them up.
  void recordChange(AnimatedProperty property, AnimatedValue from);

  // Direct setter used by the autoresizing and constraint passes.
  void applyFrame(const Rect& frame);

 private:
  friend class ViewController;
  friend class Window;
  friend class Animator;
  friend class LayoutConstraint;

  void detach();
  void notifyMovedToWindow();
  void resizeSubviews(Size oldSize);
  void autoresize(Size oldSuperSize, Size newSuperSize);
  void applyConstraints();
  const AnimationTrack* trackFor(AnimatedProperty property) const;
  template <class T>
  T presentationValue(AnimatedProperty property) const;

  Rect untransformedFrame_;
  Point boundsOrigin_;
  AffineTransform transform_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::shared_ptr<Layer> layer_;
  ViewController* viewController_ = nullptr;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  std::vector<AnimationTrack> tracks_;
  int tag_ = 0;
  bool hidden_ = false;
  double alpha_ = 1;
  bool userInteractionEnabled_ = true;
  AutoresizingMask autoresizingMask_ = autoresizing::None;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool translatesAutoresizingMask_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::optional<Color> tintColor_;
  EdgeInsets layoutMargins_{8, 8, 8, 8};
  std::string accessibilityIdentifier_;
  std::string accessibilityLabel_;
};

// A view of class T, made shared so it can join a tree.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace quorlane::ui

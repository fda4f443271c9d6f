#pragma once
// Equalities between the edges, sizes and centres of a view and its
// superview, a sibling or the superview's safe area:
//   first.attribute = second.attribute * multiplier + constant
// solved per axis by propagation. No priorities and no inequalities.

#include <memory>
#include <vector>

namespace quorlane::ui {

class View;

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

// A view, or the safe area of a view.
struct LayoutItem {
  View* view = nullptr;
  bool safeArea = false;
};

class LayoutAnchor;

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
 public:
  static std::shared_ptr<LayoutConstraint> constraintWithItem(LayoutItem first, LayoutAttribute firstAttribute,
                                                              LayoutItem second, LayoutAttribute secondAttribute,
                                                              double multiplier, double constant);
  // Installs every constraint on the superview of its first item.
  static void activateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  static void deactivateConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

  void setActive(bool active);
  bool isActive() const { return installedOn_ != nullptr; }
  double constant() const { return constant_; }
  void setConstant(double constant);

  // Sets the frames of the views that `container`'s constraints govern.
  static void solve(View& container, const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

 private:
  LayoutItem first_;
  LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
  LayoutItem second_;
  LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
  double multiplier_ = 1;
  double constant_ = 0;
  View* installedOn_ = nullptr;
};

// One attribute of an item, as a starting point for a constraint.
class LayoutAnchor {
 public:
  LayoutAnchor(LayoutItem item, LayoutAttribute attribute) : item_(item), attribute_(attribute) {}
  std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& other, double constant = 0) const;
  std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;

 private:
  LayoutItem item_;
  LayoutAttribute attribute_;
};

// The anchors of a view or of its safe area.
struct LayoutGuide {
  LayoutItem item;
  LayoutAnchor leadingAnchor() const { return {item, LayoutAttribute::Leading}; }
  LayoutAnchor trailingAnchor() const { return {item, LayoutAttribute::Trailing}; }
  LayoutAnchor leftAnchor() const { return {item, LayoutAttribute::Left}; }
  LayoutAnchor rightAnchor() const { return {item, LayoutAttribute::Right}; }
  LayoutAnchor topAnchor() const { return {item, LayoutAttribute::Top}; }
  LayoutAnchor bottomAnchor() const { return {item, LayoutAttribute::Bottom}; }
  LayoutAnchor widthAnchor() const { return {item, LayoutAttribute::Width}; }
  LayoutAnchor heightAnchor() const { return {item, LayoutAttribute::Height}; }
  LayoutAnchor centerXAnchor() const { return {item, LayoutAttribute::CenterX}; }
  LayoutAnchor centerYAnchor() const { return {item, LayoutAttribute::CenterY}; }
};

}  // namespace quorlane::ui

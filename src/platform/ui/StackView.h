#pragma once
// Lays its arranged subviews out in a row or column with fixed spacing,
// each at its intrinsic (or current) length, filling the other axis.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace quorlane::ui {

class StackView : public View {
 public:
  explicit StackView(const Rect& frame = {});
  const char* className() const override { return "StackView"; }

  LayoutConstraintAxis axis() const { return axis_; }
  void setAxis(LayoutConstraintAxis axis);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  StackViewAlignment alignment() const { return alignment_; }
  void setAlignment(StackViewAlignment alignment);
  const std::vector<std::weak_ptr<View>>& arrangedSubviews() const { return arranged_; }
  void addArrangedSubview(const std::shared_ptr<View>& view);
  void removeArrangedSubview(const View* view);

  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
  void layoutSubviews() override;

 private:
  double lengthOf(const View& view) const;
  std::vector<std::shared_ptr<View>> shownViews() const;

  LayoutConstraintAxis axis_ = LayoutConstraintAxis::Vertical;
  double spacing_ = 0;
  StackViewAlignment alignment_ = StackViewAlignment::Fill;
  std::vector<std::weak_ptr<View>> arranged_;
};

}  // namespace quorlane::ui

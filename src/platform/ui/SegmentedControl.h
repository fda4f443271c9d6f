#pragma once
// A row of titled segments, one of them selected.

#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace quorlane::ui {

class SegmentedControl : public Control {
 public:
  explicit SegmentedControl(std::vector<std::string> items = {});
  const char* className() const override { return "SegmentedControl"; }
  static constexpr int kNoSegment = -1;

  int numberOfSegments() const { return int(items_.size()); }
  std::string titleForSegmentAtIndex(int index) const;
  void setTitle(std::string title, int index);
  void insertSegmentWithTitle(std::string title, int index);
  void removeAllSegments();
  int selectedSegmentIndex() const { return selected_; }
  // Selecting by program sends no actions.
  void setSelectedSegmentIndex(int index);
  // The segment under `x` (own coordinates).
  int segmentAtX(double x) const;

  Size sizeThatFits(Size size) const override;
  void endTracking(const Touch& touch) override;
  void draw(Painter& painter, const Rect& rect) override;
  std::string displayText() const override;

 private:
  std::vector<std::string> items_;
  int selected_ = kNoSegment;
};

}  // namespace quorlane::ui

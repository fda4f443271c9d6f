#pragma once
// A rounded grey bar with a blue inner bar that slides in from the left as
// the progress grows from 0 to 1.

#include <memory>

#include "platform/ui/View.h"

namespace quorlane {

class CustomProgressView : public ui::View {
 public:
  explicit CustomProgressView(const ui::Rect& frame);
  const char* className() const override { return "CustomProgressView"; }

  const std::shared_ptr<ui::View>& completeView() const { return completeView_; }
  float progress() const { return progress_; }
  // Not clamped: values outside 0..1 move the bar past its ends.
  void setProgress(float progress);

 private:
  std::shared_ptr<ui::View> completeView_;
  float progress_ = 0;
};

}  // namespace quorlane

#pragma once
// The strip below a list with more pages that the user reveals by pulling the
// list up: a status text, an arrow that drops into view when letting go loads
// the next page, and a spinner while it loads.

#include <memory>

#include "platform/ui/View.h"

namespace quorlane {

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace ui

class TableFooterDragRefreshView : public ui::View {
 public:
  explicit TableFooterDragRefreshView(const ui::Rect& frame);
  const char* className() const override { return "TableFooterDragRefreshView"; }

  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }

  // The header's status values; others are ignored.
  void setStatus(int status);
  void showActivity(bool show, bool animated);
  void setImageActive(bool active);

 private:
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::ImageView> arrowImage_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};

}  // namespace quorlane

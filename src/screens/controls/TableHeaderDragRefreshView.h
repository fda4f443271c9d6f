#pragma once
// The strip above a refreshable list that the user reveals by pulling the list
// down: a status text that says when letting go refreshes, the time of the
// last refresh and a spinner while the refresh runs. Its content sits at the
// bottom edge, the part a pull uncovers.

#include <chrono>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace quorlane {

namespace ui {
class ActivityIndicatorView;
class Label;
}  // namespace ui

class TableHeaderDragRefreshView : public ui::View {
 public:
  using Date = std::chrono::system_clock::time_point;
  // Status values shared with the footer.
  enum Status { kReleaseToUpdate = 0, kPullToUpdate = 1, kUpdating = 2, kBlank = 3 };

  explicit TableHeaderDragRefreshView(const ui::Rect& frame);
  const char* className() const override { return "TableHeaderDragRefreshView"; }

  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }
  const std::optional<Date>& lastUpdatedDate() const { return lastUpdatedDate_; }

  // The look both strips share: background and clipping, a label of their
  // texts and the grey spinner that hides when stopped.
  static void styleStrip(ui::View& strip);
  static std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double fontSize, bool bold);
  static std::shared_ptr<ui::ActivityIndicatorView> makeSpinner(const ui::Rect& frame);

  // None shows "never".
  void setUpdateDate(std::optional<Date> date);
  void setCurrentDate();
  // Other values are ignored.
  void setStatus(int status);
  void showActivity(bool show, bool animated);
  void setImageActive(bool active);

 private:
  std::optional<Date> lastUpdatedDate_;
  std::shared_ptr<ui::Label> lastUpdatedLabel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};

}  // namespace quorlane

#pragma once
// Base of list screens that refresh when the user pulls the list down past
// its top and fetch the next page when the user pulls it up past its bottom.
// A strip above the first row and one below the last follow the drag; a
// subclass fills in the template methods and calls finishLoad when done.

#include <memory>
#include <optional>

#include "screens/controllers/CustomTableViewController.h"
#include "screens/controls/TableHeaderDragRefreshView.h"

namespace quorlane {

class TableFooterDragRefreshView;

class MoreTableViewController : public CustomTableViewController {
 public:
  // Pull distances and the insets that hold a running load in view, in points.
  static constexpr double kRefreshDistance = 65;
  static constexpr double kRefreshInset = 60;
  static constexpr double kLoadMoreDistance = 50;
  static constexpr double kLoadMoreInset = 45;
  static constexpr double kStartAnimation = 0.2;
  static constexpr double kFinishAnimation = 0.3;

  using CustomTableViewController::CustomTableViewController;

  bool isLoading() const { return isLoading_; }
  const std::shared_ptr<TableHeaderDragRefreshView>& header() const { return header_; }
  const std::shared_ptr<TableFooterDragRefreshView>& footer() const { return footer_; }
  // The table's top inset while no refresh is shown.
  double topInset() const { return topInset_; }
  void setTopInset(double inset) { topInset_ = inset; }

  // A pull-down refresh begins; subclasses call this first, then refresh.
  virtual void startUpdate();
  // Whether another page exists.
  virtual bool canLoadMore() { return true; }
  // A page load begins; subclasses call this first, then load.
  virtual void startLoadMore();
  // A refresh or page load ended: reloads the table and settles the strips.
  void finishLoad();
  void setLastUpdate(std::optional<TableHeaderDragRefreshView::Date> date);

  void animateOnLoadMore();
  void animateOnFinishLoad();
  void adjustFooterPosition();

  void viewDidLoad() override;
  void scrollViewDidScroll(ui::ScrollView& view) override;
  void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override;
  // The wheel: a notch that reaches the end of the list, or pushes against
  // it, fetches the next page; one that pushes against the top where the
  // list already rests refreshes it.
  void scrollViewDidStep(ui::ScrollView& view, ui::Point step, ui::Point heldBack) override;

 private:
  // Where pulling up starts: the offset of the content's bottom, or 0 when short.
  double bottomOffset() const;
  void animateInset(double duration, const ui::EdgeInsets& inset);

  bool isLoading_ = false;
  std::shared_ptr<TableHeaderDragRefreshView> header_;
  std::shared_ptr<TableFooterDragRefreshView> footer_;
  double topInset_ = 0;
};

}  // namespace quorlane

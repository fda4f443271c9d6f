/*
 * Drives pull-to-refresh and pull-to-load-more for a list screen. viewDidLoad places a header
 * strip above the content and a footer strip below it. The scroll callbacks update their status
 * while the user drags, and a released drag or a wheel notch starts a load. isLoading_ blocks
 * further triggers until finishLoad. startUpdate and animateOnLoadMore open a content inset that
 * holds the running strip in view. finishLoad reloads the rows, moves the footer to the new
 * content bottom and restores topInset_.
 */
#include "screens/controllers/MoreTableViewController.h"

#include <algorithm>

#include "screens/controls/TableFooterDragRefreshView.h"

namespace quorlane {

namespace {
using Status = TableHeaderDragRefreshView::Status;
}  // namespace

void MoreTableViewController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  auto& table = tableView();
  // Short lists are pulled as well.
  table->setAlwaysBounceVertical(true);
  const double w = table->width(), h = table->height();
  // The header is one table height tall and sits at y = -h, so only a pull past the top brings it
  // into view.
  header_ = ui::make<TableHeaderDragRefreshView>(ui::Rect{0, -h, w, h});
  header_->setStatus(Status::kPullToUpdate);
  table->addSubview(header_);
  // Starts one table height down; adjustFooterPosition moves it to the content's bottom after each
  // load.
  footer_ = ui::make<TableFooterDragRefreshView>(ui::Rect{0, h, w, h});
  footer_->setStatus(Status::kReleaseToUpdate);
  table->addSubview(footer_);
}

void MoreTableViewController::animateInset(double duration, const ui::EdgeInsets& inset) {
  auto table = tableView();
  ui::View::animateWithDuration(duration, [&] { table->setContentInset(inset); });
}

void MoreTableViewController::startUpdate() {
  isLoading_ = true;
  header_->setStatus(Status::kUpdating);
  // A top inset of kRefreshInset (60) keeps the header's lower 60 points showing until
  // animateOnFinishLoad restores topInset_.
  animateInset(kStartAnimation, {kRefreshInset, 0, 0, 0});
}

// Only marks the load; callers run animateOnLoadMore first to show the footer.
void MoreTableViewController::startLoadMore() { isLoading_ = true; }

void MoreTableViewController::finishLoad() {
  isLoading_ = false;
  tableView()->reloadData();
  // Reload comes first so the footer is placed against the new content height.
  animateOnFinishLoad();
}

void MoreTableViewController::setLastUpdate(std::optional<TableHeaderDragRefreshView::Date> date) {
  header_->setUpdateDate(date);
}

void MoreTableViewController::animateOnLoadMore() {
  footer_->setStatus(Status::kUpdating);
  auto& table = *tableView();
  double content = table.contentSize().height, height = table.height();
  // Short content also keeps the empty space below it open.
  double bottom = content >= height ? kLoadMoreInset : height - content + kLoadMoreInset;
  animateInset(kStartAnimation, {0, 0, bottom, 0});
}

void MoreTableViewController::animateOnFinishLoad() {
  footer_->setHidden(!canLoadMore());
  header_->setStatus(Status::kPullToUpdate);
  footer_->setStatus(Status::kReleaseToUpdate);
  adjustFooterPosition();
  animateInset(kFinishAnimation, {topInset_, 0, 0, 0});
}

void MoreTableViewController::adjustFooterPosition() {
  auto& table = *tableView();
  // The content height of reloaded rows is known after layout.
  table.layoutIfNeeded();
  // Content 300 in a 500-point table puts the footer at 500; content 800 puts it at 800.
  footer_->setTop(std::max(table.height(), table.contentSize().height));
}

double MoreTableViewController::bottomOffset() const {
  auto& table = *tableView();
  // Content 800 in a 500-point table gives 300; content shorter than the table gives 0.
  return std::max(table.contentSize().height - table.height(), 0.0);
}

void MoreTableViewController::scrollViewDidScroll(ui::ScrollView& view) {
  // Only finger drags change the strips, and never while a load runs.
  if (!view.isDragging() || isLoading_) return;
  const double y = view.contentOffset().y;
  // Above the top the offset is negative: a drag to -40 is still short of 65, while -70 is past
  // it.
  if (y > -kRefreshDistance && y < 0) {
    header_->setStatus(Status::kPullToUpdate);
  } else if (y < -kRefreshDistance) {
    header_->setStatus(Status::kReleaseToUpdate);
  }
  if (!canLoadMore()) return;
  const double bottom = bottomOffset();
  if (y >= bottom && y < bottom + kLoadMoreDistance) {
    footer_->setStatus(Status::kReleaseToUpdate);
  } else if (y >= bottom + kLoadMoreDistance) {
    footer_->setStatus(Status::kPullToUpdate);
  }
}

void MoreTableViewController::scrollViewDidEndDragging(ui::ScrollView& view, bool) {
  if (isLoading_) return;
  const double y = view.contentOffset().y;
  // startUpdate sets isLoading_, so a release that starts a refresh never also starts a page load
  // below.
  if (y <= -kRefreshDistance) startUpdate();
  if (!isLoading_ && canLoadMore() && y >= bottomOffset() + kLoadMoreDistance) {
    animateOnLoadMore();
    startLoadMore();
  }
}

void MoreTableViewController::scrollViewDidStep(ui::ScrollView& view, ui::Point step, ui::Point heldBack) {
  if (isLoading_ || step.y == 0) return;
  // A notch up with the list already at its top pulls it down: reaching the
  // top is no pull. The strip that tells of the load comes into view, as a
  // pull leaves it.
  if (step.y < 0 && heldBack.y == step.y) {
    startUpdate();
    // Scrolls to the minimum offset, which under the new top inset brings the header into view.
    view.setContentOffset(view.minimumContentOffset(), true);
  } else if (step.y > 0 && canLoadMore() && view.contentOffset().y >= view.maximumContentOffset().y) {
    animateOnLoadMore();
    startLoadMore();
    view.setContentOffset(view.maximumContentOffset(), true);
  }
}

}  // namespace quorlane

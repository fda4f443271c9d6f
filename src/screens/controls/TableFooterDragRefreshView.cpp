/*
 * Builds the bottom strip from the header's shared styling helpers and status values. setStatus
 * sets the text and runs the spinner only for the updating status. It drops the arrow into the
 * strip only for the pull status and slides it back above the clipped top edge otherwise. While
 * loading, the arrow also fades out, and it returns when the spinner stops.
 */
#include "screens/controls/TableFooterDragRefreshView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/controls/TableHeaderDragRefreshView.h"

namespace quorlane {

namespace {
constexpr double kStatusAnimation = 0.2;
// At y -31 with height 31 the arrow lies wholly above the top edge, where the strip's clipping
// hides it; kArrowShown moves it down to y 0.
const ui::Rect kArrowHidden{19, -31, 30, 31};
const ui::Rect kArrowShown{19, 0, 30, 31};
}  // namespace

TableFooterDragRefreshView::TableFooterDragRefreshView(const ui::Rect& frame) : ui::View(frame) {
  TableHeaderDragRefreshView::styleStrip(*this);
  statusLabel_ = TableHeaderDragRefreshView::makeLabel({0, 12, frame.width(), 20}, 13, true);
  addSubview(statusLabel_);
  // Starts above the top edge, out of sight.
  arrowImage_ = ui::make<ui::ImageView>(kArrowHidden);
  arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrowImage_->setImage(ui::Image::imageNamed("LoadingMoreBottom_PopUpBird"));
  addSubview(arrowImage_);
  activityView_ = TableHeaderDragRefreshView::makeSpinner({30, 12, 20, 20});
  addSubview(activityView_);
  setStatus(TableHeaderDragRefreshView::kReleaseToUpdate);
}

void TableFooterDragRefreshView::setStatus(int status) {
  using Header = TableHeaderDragRefreshView;
  switch (status) {
    case Header::kReleaseToUpdate:
      statusLabel_->setText("Pull up to load more...");
      break;
    case Header::kPullToUpdate:
      statusLabel_->setText("Release to load more...");
      break;
    case Header::kUpdating:
      statusLabel_->setText("Loading...");
      break;
    case Header::kBlank:
      statusLabel_->setText("");
      break;
    default:
      // Unknown values leave the text, spinner and arrow as they are.
      return;
  }
  // Only entering the updating status fades the arrow out over time; leaving it restores the
  // arrow's alpha at once.
  showActivity(status == Header::kUpdating, status == Header::kUpdating);
  setImageActive(status == Header::kPullToUpdate);
}

void TableFooterDragRefreshView::showActivity(bool show, bool animated) {
  if (show) {
    activityView_->startAnimating();
  } else {
    activityView_->stopAnimating();
  }
  ui::View::animateWithDuration(animated ? kStatusAnimation : 0, [this, show] { arrowImage_->setAlpha(show ? 0 : 1); });
}

void TableFooterDragRefreshView::setImageActive(bool active) {
  ui::View::animateWithDuration(kStatusAnimation,
                                [this, active] { arrowImage_->setFrame(active ? kArrowShown : kArrowHidden); });
}

}  // namespace quorlane

/*
 * Draws the top strip and hosts the styling helpers and status values that the footer reuses. Its
 * two labels hang from the bottom edge. setUpdateDate fills in the last-updated text and lifts the
 * status label above it. setStatus changes the text and the spinner; its animation calls match the
 * footer's timing but move nothing, since this strip has no arrow.
 */
#include "screens/controls/TableHeaderDragRefreshView.h"

#include <ctime>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

namespace quorlane {

namespace {
constexpr double kStatusAnimation = 0.2;

// The short date and time of the user's locale.
std::string shortDateTime(TableHeaderDragRefreshView::Date date) {
  // The clock time becomes a time_t, then local calendar time through the POSIX localtime_r.
  std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  // %x is the locale's date and %R the 24-hour hours and minutes; strftime returns 0 when the text
  // would not fit, which gives an empty string.
  size_t length = std::strftime(text, sizeof text, "%x %R", &local);
  return std::string(text, length);
}
}  // namespace

void TableHeaderDragRefreshView::styleStrip(ui::View& strip) {
  strip.setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  strip.setBackgroundColor(ui::Color::rgb255(226, 231, 237));
  strip.setClipsToBounds(true);
}

std::shared_ptr<ui::Label> TableHeaderDragRefreshView::makeLabel(const ui::Rect& frame, double fontSize, bool bold) {
  auto label = ui::make<ui::Label>(frame);
  label->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin);
  label->setFont(bold ? ui::Font::boldSystemFontOfSize(fontSize) : ui::Font::systemFontOfSize(fontSize));
  label->setTextColor(ui::Color::rgb255(87, 108, 137));
  label->setShadowColor(ui::Color::white(0.9));
  label->setShadowOffset({0, 1});
  label->setBackgroundColor(ui::Color::clearColor());
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

std::shared_ptr<ui::ActivityIndicatorView> TableHeaderDragRefreshView::makeSpinner(const ui::Rect& frame) {
  auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
  spinner->setFrame(frame);
  spinner->setHidesWhenStopped(true);
  return spinner;
}

TableHeaderDragRefreshView::TableHeaderDragRefreshView(const ui::Rect& frame) : ui::View(frame) {
  styleStrip(*this);
  // With h 60 the last-updated label starts at 30 and the status label at 21.
  const double w = frame.width(), h = frame.height();
  lastUpdatedLabel_ = makeLabel({0, h - 30, w, 20}, 12, false);
  addSubview(lastUpdatedLabel_);
  statusLabel_ = makeLabel({0, h - 39, w, 20}, 13, true);
  addSubview(statusLabel_);
  setStatus(kPullToUpdate);
  activityView_ = makeSpinner({30, h - 38, 20, 20});
  addSubview(activityView_);
}

void TableHeaderDragRefreshView::setUpdateDate(std::optional<Date> date) {
  lastUpdatedDate_ = date;
  // Moves the status label 9 points higher, to 12 when the height is 60.
  statusLabel_->setTop(height() - 48);
  // Every call, even with no date, raises the status label, so "never" gets the same layout as a
  // real date.
  lastUpdatedLabel_->setText(date ? "Last updated: " + shortDateTime(*date) : "Last updated: never");
}

void TableHeaderDragRefreshView::setCurrentDate() { setUpdateDate(std::chrono::system_clock::now()); }

void TableHeaderDragRefreshView::setStatus(int status) {
  switch (status) {
    case kReleaseToUpdate:
      statusLabel_->setText("Release to update...");
      break;
    case kPullToUpdate:
      statusLabel_->setText("Pull down to update...");
      break;
    case kUpdating:
      statusLabel_->setText("Updating...");
      break;
    case kBlank:
      statusLabel_->setText("");
      break;
    default:
      // Unknown values return before the spinner or animations are touched.
      return;
  }
  // The spinner exists once the view is built; the first status comes before it.
  if (activityView_) showActivity(status == kUpdating, status == kUpdating);
  setImageActive(status == kPullToUpdate);
}

void TableHeaderDragRefreshView::showActivity(bool show, bool animated) {
  if (show) {
    activityView_->startAnimating();
  } else {
    activityView_->stopAnimating();
  }
  ui::View::animateWithDuration(animated ? kStatusAnimation : 0, [] {});
}

void TableHeaderDragRefreshView::setImageActive(bool) {
  // The header has no arrow; the animation keeps the footer's timing.
  ui::View::animateWithDuration(kStatusAnimation, [] {});
}

}  // namespace quorlane

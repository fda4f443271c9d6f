/*
 * Keeps a list of segment titles and one selected index (or kNoSegment), splits its width into
 * equal segments for hit testing and drawing, and takes a new selection from a touch released
 * inside its bounds. Only that touch path sends ValueChanged; the title and selection setters just
 * redraw.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"

namespace quorlane::ui {

namespace {
constexpr double kHeight = 29;
constexpr double kSegmentPadding = 12;
const Font kSegmentFont = Font::systemFontOfSize(13);
}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> items) : items_(std::move(items)) {
  // The starting width comes from sizeThatFits: for example, two titles whose widest is 30 points
  // give (30 + 2 * 12) * 2 = 108.
  setFrame({0, 0, sizeThatFits({}).width, kHeight});
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
  return index >= 0 && index < numberOfSegments() ? items_[size_t(index)] : std::string();
}

void SegmentedControl::setTitle(std::string title, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  items_[size_t(index)] = std::move(title);
  setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index) {
  // Out-of-range indexes append or prepend rather than fail.
  index = std::clamp(index, 0, numberOfSegments());
  items_.insert(items_.begin() + index, std::move(title));
  // Shifts the selection so the same title stays selected; kNoSegment (-1) is below every clamped
  // index, so no selection stays none.
  if (selected_ >= index) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
  items_.clear();
  selected_ = kNoSegment;
  setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
  setNeedsDisplay();
}

int SegmentedControl::segmentAtX(double x) const {
  if (items_.empty() || width() <= 0) return kNoSegment;
  // Segments share the width equally: with width 120 and three segments each is 40, and x = 85
  // gives floor(2.125) = 2. An x left or right of the bounds clamps to the first or last segment.
  int i = int(std::floor(x / (width() / numberOfSegments())));
  return std::clamp(i, 0, numberOfSegments() - 1);
}

Size SegmentedControl::sizeThatFits(Size) const {
  double widest = 0;
  for (auto& item : items_) widest = std::max(widest, kSegmentFont.widthOfText(item));
  // Every segment is as wide as the widest title; with no items the size still counts one segment,
  // 24 points of padding wide.
  return {std::ceil((widest + 2 * kSegmentPadding) * std::max<size_t>(1, items_.size())), kHeight};
}

void SegmentedControl::endTracking(const Touch& touch) {
  Point p = touch.locationInView(this);
  // A release outside the control keeps the selection, and tapping the selected segment sends no
  // action.
  if (!bounds().contains(p)) return;
  int index = segmentAtX(p.x);
  if (index == kNoSegment || index == selected_) return;
  selected_ = index;
  setNeedsDisplay();
  sendActionsForControlEvents(controlevent::ValueChanged);
}

void SegmentedControl::draw(Painter& painter, const Rect& rect) {
  Color tint = tintColor();
  if (!isEnabled()) tint = tint.withAlpha(0.4);
  painter.strokeRect(rect, tint, 1, 4);
  // Segments split the drawn rect, which matches segmentAtX only when the rect is the full bounds.
  double w = items_.empty() ? 0 : rect.width() / numberOfSegments();
  for (int i = 0; i < numberOfSegments(); ++i) {
    Rect seg{rect.minX() + w * i, rect.minY(), w, rect.height()};
    if (i == selected_) painter.fillRect(seg, tint);
    if (i > 0) painter.drawLine({seg.minX(), seg.minY()}, {seg.minX(), seg.maxY()}, tint, 1);
    TextStyle style;
    style.font = kSegmentFont;
    style.color = i == selected_ ? Color::whiteColor() : tint;
    style.alignment = TextAlignment::Center;
    painter.drawText(items_[size_t(i)], seg.insetBy(4, 0), style);
  }
}

std::string SegmentedControl::displayText() const {
  if (!accessibilityLabel().empty()) return accessibilityLabel();
  // With no selection this asks for index -1 and so returns an empty string.
  return titleForSegmentAtIndex(selected_);
}

}  // namespace quorlane::ui

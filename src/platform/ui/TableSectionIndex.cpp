/*
 * Shows one centered label per title in a vertical strip and turns touches into title indexes for
 * the picked callback. setTitles rebuilds the labels, and layoutSubviews stores the row height and
 * top offset that titleAt reads back. Every touch handler goes through pick, which reports a title
 * only when the finger enters a different row.
 */
#include "platform/ui/TableSectionIndex.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace quorlane::ui {

namespace {
constexpr double kMaxRowHeight = 14;
}  // namespace

TableSectionIndex::TableSectionIndex(std::function<void(size_t)> picked) : picked_(std::move(picked)) {
  setBackgroundColor(Color::clearColor());
}

void TableSectionIndex::setTitles(std::vector<std::string> titles) {
  // Setting an equal list keeps the existing labels and layout untouched.
  if (titles == titles_) return;
  titles_ = std::move(titles);
  for (auto& label : labels_) label->removeFromSuperview();
  labels_.clear();
  for (const auto& title : titles_) {
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setFont(Font::boldSystemFontOfSize(11));
    label->setTextColor(Color::systemBlueColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setAccessibilityIdentifier("index." + title);
    addSubview(label);
    labels_.push_back(std::move(label));
  }
  setNeedsLayout();
}

void TableSectionIndex::layoutSubviews() {
  View::layoutSubviews();
  if (titles_.empty()) return;
  // Rows share the height when it is short, and sit in the middle when not.
  rowHeight_ = std::min(kMaxRowHeight, height() / double(titles_.size()));
  // Example: 26 titles in a 500-point strip give rows of 14 (500/26 is about 19.2) and top_ = (500
  // - 364) / 2 = 68. In a 260-point strip they give rows of 10 and top_ 0.
  top_ = (height() - rowHeight_ * double(titles_.size())) / 2;
  for (size_t i = 0; i < labels_.size(); ++i) {
    labels_[i]->setFrame({0, top_ + rowHeight_ * double(i), width(), rowHeight_});
  }
}

std::optional<size_t> TableSectionIndex::titleAt(double y) const {
  if (titles_.empty() || rowHeight_ <= 0) return std::nullopt;
  // Above the first title picks the first, below the last the last, as a
  // sliding finger expects.
  const double row = std::floor((y - top_) / rowHeight_);
  // With top_ 68 and rows of 14, y = 100 gives floor(32/14) = 2, the third title. y = 10 gives
  // floor(-4.1) = -5, which is clamped to 0.
  return size_t(std::clamp(row, 0.0, double(titles_.size() - 1)));
}

void TableSectionIndex::pick(const Touch& touch) {
  auto index = titleAt(touch.locationInView(this).y);
  // Sliding within one row keeps returning the same index, so the callback runs only once per row
  // entered.
  if (!index || index == lastPicked_) return;
  lastPicked_ = index;
  if (picked_) picked_(*index);
}

void TableSectionIndex::touchesBegan(const Touch& touch) {
  // Clearing this first lets a new touch pick again the title the previous gesture ended on.
  lastPicked_.reset();
  pick(touch);
}

void TableSectionIndex::touchesMoved(const Touch& touch) { pick(touch); }

void TableSectionIndex::touchesEnded(const Touch&) { lastPicked_.reset(); }

void TableSectionIndex::touchesCancelled(const Touch&) { lastPicked_.reset(); }

}  // namespace quorlane::ui

/*
 * Lays out a vertically scrolling list of sections, each with an optional header, rows and footer,
 * using counts, heights and cells from a weakly held data source and delegate. Setters call
 * reloadData, which only marks the geometry stale. ensureLoaded then runs computeGeometry lazily
 * and stores each section's top and a rowTops array of running row edges. layoutSubviews places
 * headers, footers and the index, and creates cells only for rows that meet the bounds, pooling
 * the rest by reuse identifier. Touches drive highlighting, selection, delete taps, accessory taps
 * and row dragging.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TableSectionIndex.h"
#include "platform/ui/TableViewCell.h"

namespace quorlane::ui {

namespace {
const Color kGroupedBackground = Color::rgb255(239, 239, 244);
const Color kPlainHeaderBackground = Color::rgb255(247, 247, 247);

// A height from a delegate, made safe to lay out with.
double usable(std::optional<double> answer, double fallback, const char* what) {
  // An absent answer falls back silently. NaN, infinities and negative values fall back with a
  // warning, so -1 gives the fallback while 0 is kept as a real zero height.
  if (!answer) return fallback;
  if (!std::isfinite(*answer) || *answer < 0) {
    QLOG_WARN("table view: ignoring {} {}", what, *answer);
    return fallback;
  }
  return *answer;
}
}  // namespace

// Header and footer heights start from the style's constants. Later setters pass through usable,
// so an invalid value keeps the previous height.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Grouped ? kGroupedHeaderHeight : kPlainHeaderHeight),
      sectionFooterHeight_(style == TableViewStyle::Grouped ? kGroupedFooterHeight : kPlainHeaderHeight) {
  setBackgroundColor(style == TableViewStyle::Grouped ? kGroupedBackground : Color::whiteColor());
  setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  delegate_ = delegate;
  // The same object also becomes the scroll view's delegate through a temporary strong reference.
  // If it has already expired, the scroll view gets an empty pointer.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  reloadData();
}

void TableView::setRowHeight(double height) {
  // The double is wrapped as an optional, so only the finite, non-negative check applies. A bad
  // value keeps the old height, but the table still reloads.
  rowHeight_ = usable(height, rowHeight_, "row height");
  reloadData();
}
void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = usable(height, sectionHeaderHeight_, "header height");
  reloadData();
}
void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = usable(height, sectionFooterHeight_, "footer height");
  reloadData();
}
void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  setNeedsLayout();
}
void TableView::setSeparatorInset(const EdgeInsets& inset) {
  separatorInset_ = inset;
  setNeedsLayout();
}
void TableView::setShowsSeparators(bool shows) {
  showsSeparators_ = shows;
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  // The old view is detached first, so passing the same view again removes it and then re-adds it.
  if (headerView_) headerView_->removeFromSuperview();
  headerView_ = std::move(view);
  if (headerView_) addSubview(headerView_);
  reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (footerView_) footerView_->removeFromSuperview();
  footerView_ = std::move(view);
  if (footerView_) addSubview(footerView_);
  reloadData();
}

// MARK: data

void TableView::reloadData() {
  // Iterates over a copy because recycle erases entries from visible_. Selection in selected_ is
  // not touched here.
  for (auto& [path, cell] : std::map(visible_)) recycle(path);
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  sections_.clear();
  // The data source is asked on the next layout or query, as on the device,
  // so a screen may fill its data after handing itself to the table.
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::ensureLoaded() const {
  // Queries are const but may need fresh geometry, so the lazy rebuild casts away const.
  if (needsReload_) const_cast<TableView*>(this)->computeGeometry();
}

void TableView::computeGeometry() {
  // The flag is cleared before the data source is asked. A data source that calls a query back
  // during the rebuild therefore does not start a second rebuild.
  needsReload_ = false;
  for (auto& s : sections_) {
    if (s.header) s.header->removeFromSuperview();
    if (s.footer) s.footer->removeFromSuperview();
  }
  sections_.clear();
  // The index titles are read again on every rebuild, so the strip appears or disappears as the
  // data source's answer changes.
  updateSectionIndex();
  auto ds = dataSource_.lock();
  auto d = delegate_.lock();
  // Sections start below the table header view. With a 44-point header, the first section's top is
  // 44.
  double y = headerView_ ? headerView_->height() : 0;
  int count = ds ? ds->numberOfSectionsInTableView(*this) : 0;
  if (count < 0) {
    QLOG_WARN("table view: data source answered {} sections", count);
    count = 0;
  }
  bool grouped = style_ == TableViewStyle::Grouped;
  // count can only be above 0 when ds is non-null, and the unchecked ds calls in this loop rely on
  // that.
  for (int s = 0; s < count; ++s) {
    SectionInfo info;
    info.top = y;
    info.headerTitle = ds->tableView_titleForHeaderInSection(*this, s);
    if (d) info.header = d->tableView_viewForHeaderInSection(*this, s);
    // A custom view from the delegate wins over a title. A title with no custom view gets a
    // built-in label header.
    if (!info.header && info.headerTitle) info.header = defaultHeader(*info.headerTitle);
    // Example: a grouped section with neither a title nor a view still gets kGroupedFooterHeight
    // as spacing, while a plain one gets 0. With either a title or a view, the default is
    // sectionHeaderHeight_, which the delegate may override.
    double headerDefault = info.headerTitle || info.header ? sectionHeaderHeight_ : grouped ? kGroupedFooterHeight : 0;
    info.headerHeight = usable(d ? d->tableView_heightForHeaderInSection(*this, s) : std::nullopt, headerDefault,
                               "header height");
    y += info.headerHeight;
    int rows = ds->tableView_numberOfRowsInSection(*this, s);
    if (rows < 0) {
      QLOG_WARN("table view: data source answered {} rows in section {}", rows, s);
      rows = 0;
    }
    // rowTops holds one entry per row plus a closing edge, so row r spans rowTops[r] to
    // rowTops[r+1]. Three 44-point rows starting at 30 give {30, 74, 118, 162}.
    info.rowTops.reserve(size_t(rows) + 1);
    for (int r = 0; r < rows; ++r) {
      info.rowTops.push_back(y);
      y += usable(d ? d->tableView_heightForRowAtIndexPath(*this, {s, r}) : std::nullopt, rowHeight_, "row height");
    }
    info.rowTops.push_back(y);
    auto footerTitle = ds->tableView_titleForFooterInSection(*this, s);
    if (d) info.footer = d->tableView_viewForFooterInSection(*this, s);
    if (!info.footer && footerTitle) info.footer = defaultHeader(*footerTitle);
    double footerDefault = footerTitle || info.footer ? sectionFooterHeight_ : grouped ? kGroupedFooterHeight : 0;
    info.footerHeight = usable(d ? d->tableView_heightForFooterInSection(*this, s) : std::nullopt, footerDefault,
                               "footer height");
    y += info.footerHeight;
    sections_.push_back(std::move(info));
  }
  if (footerView_) y += footerView_->height();
  // Content width follows the current bounds; layoutSubviews corrects it if the width changes
  // later.
  setContentSize({bounds().width(), y});
}

// Builds a view the current width and header height, holding a label inset 15 points on each side
// that stretches with it. Footer titles use it too, so they share the header styling.
std::shared_ptr<View> TableView::defaultHeader(const std::string& title) const {
  auto header = std::make_shared<View>(Rect{0, 0, bounds().width(), sectionHeaderHeight_});
  if (style_ == TableViewStyle::Plain) header->setBackgroundColor(kPlainHeaderBackground);
  auto label = std::make_shared<Label>(Rect{15, 0, bounds().width() - 30, sectionHeaderHeight_});
  label->setText(title);
  label->setFont(style_ == TableViewStyle::Plain ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(14));
  label->setTextColor(style_ == TableViewStyle::Plain ? Color::blackColor() : Color::rgb255(109, 109, 114));
  label->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  header->addSubview(label);
  return header;
}

int TableView::numberOfSections() const {
  ensureLoaded();
  return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) const {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return 0;
  // The row count is one less than the number of edges because of the closing edge.
  return int(sections_[size_t(section)].rowTops.size()) - 1;
}

// Returns nullptr for an unknown or empty pool, and the data source must then build a cell itself.
// lastDequeued_ lets makeCell tell a reused cell from a new one when counting cellsCreated_.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reusePool_.find(identifier);
  if (it == reusePool_.end() || it->second.empty()) return nullptr;
  auto cell = std::move(it->second.back());
  it->second.pop_back();
  cell->prepareForReuse();
  lastDequeued_ = cell.get();
  return cell;
}

// MARK: geometry

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) const {
  ensureLoaded();
  if (path.section < 0 || path.section >= int(sections_.size())) return {};
  auto& tops = sections_[size_t(path.section)].rowTops;
  // row + 1 must index an edge, so the last valid row is tops.size() - 2. Any other row gives an
  // empty rect.
  if (path.row < 0 || path.row + 1 >= int(tops.size())) return {};
  double top = tops[size_t(path.row)];
  return {0, top, bounds().width(), tops[size_t(path.row) + 1] - top};
}

Rect TableView::rectForHeaderInSection(int section) const {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return {};
  auto& s = sections_[size_t(section)];
  return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForSection(int section) const {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return {};
  auto& s = sections_[size_t(section)];
  // Covers the header, the rows and the footer: from s.top to the closing row edge plus the footer
  // height.
  return {0, s.top, bounds().width(), s.rowTops.back() + s.footerHeight - s.top};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  ensureLoaded();
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& tops = sections_[s].rowTops;
    // Sections without rows and points outside the rows are skipped, so a point on a header or
    // footer gives no path.
    if (tops.size() < 2 || p.y < tops.front() || p.y >= tops.back()) continue;
    auto it = std::upper_bound(tops.begin(), tops.end(), p.y);
    // upper_bound finds the first edge above y. With tops {30, 74, 118, 162} and y 80 it finds 118
    // at index 2, which gives row 1.
    return IndexPath{int(s), int(it - tops.begin()) - 1};
  }
  return std::nullopt;
}

// Only on-screen cells are matched; a pooled or off-screen cell gives none.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (auto& [path, c] : visible_) {
    if (c.get() == cell) return path;
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
  // Laying out first brings visible_ up to date, so a row that has just scrolled into view is
  // returned instead of nullptr.
  layoutIfNeeded();
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  std::vector<IndexPath> paths;
  for (auto& [path, cell] : visible_) paths.push_back(path);
  return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  ensureLoaded();
  if (section < 0 || section >= int(sections_.size())) return nullptr;
  return sections_[size_t(section)].header;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated) {
  Rect row = rectForRowAtIndexPath(path);
  // An invalid path comes back as an empty rect at 0, and that case scrolls nowhere.
  if (row.height() <= 0 && row.y() == 0) return;
  double h = bounds().height();
  Point offset = contentOffset();
  switch (position) {
    case TableViewScrollPosition::Top: offset.y = row.minY(); break;
    // Example: a row from 200 to 244 in a 400-point view has its middle at 222, giving offset 222
    // - 200 = 22 before the clamp.
    case TableViewScrollPosition::Middle: offset.y = row.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: offset.y = row.maxY() - h; break;
    // None scrolls only as far as needed to show the row, and it skips the clamp below.
    case TableViewScrollPosition::None: scrollRectToVisible(row, animated); return;
  }
  Point min = minimumContentOffset(), max = maximumContentOffset();
  offset.y = std::clamp(offset.y, min.y, max.y);
  setContentOffset(offset, animated);
}

// MARK: layout

void TableView::layoutSubviews() {
  ensureLoaded();
  ScrollView::layoutSubviews();
  double width = bounds().width();
  // Keeps the content as wide as the bounds after a resize, without rebuilding the geometry.
  if (contentSize().width != width) setContentSize({width, contentSize().height});
  if (headerView_) headerView_->setFrame({0, 0, width, headerView_->height()});
  Rect visible = bounds();
  for (auto& s : sections_) {
    double rowsEnd = s.rowTops.back();
    if (s.header) {
      double y = s.top;
      // Plain headers stay at the top while their section scrolls under them.
      if (style_ == TableViewStyle::Plain) y = std::max(y, std::min(visible.minY() + contentInset().top, rowsEnd - s.headerHeight));
      s.header->setFrame({0, y, width, s.headerHeight});
      // Headers and footers stay in the view tree only while they meet the bounds, and zero-height
      // ones are always removed.
      bool shown = Rect(0, y, width, s.headerHeight).intersects(visible) && s.headerHeight > 0;
      if (shown && s.header->superview() != this) addSubview(s.header);
      else if (!shown && s.header->superview() == this) s.header->removeFromSuperview();
      // Brought forward so rows, which are inserted at index 0, scroll beneath a pinned header.
      if (shown) bringSubviewToFront(s.header.get());
    }
    if (s.footer) {
      s.footer->setFrame({0, rowsEnd, width, s.footerHeight});
      bool shown = s.footer->frame().intersects(visible) && s.footerHeight > 0;
      if (shown && s.footer->superview() != this) addSubview(s.footer);
      else if (!shown && s.footer->superview() == this) s.footer->removeFromSuperview();
    }
  }
  placeSectionIndex();
  if (footerView_) {
    // With no sections, the footer sits right after the table header; otherwise it follows the
    // last section's footer.
    double bottom = sections_.empty() ? (headerView_ ? headerView_->height() : 0) : sections_.back().rowTops.back() + sections_.back().footerHeight;
    footerView_->setFrame({0, bottom, width, footerView_->height()});
  }
  // Cells are placed last, once the content width and the section geometry are settled.
  layoutCells();
}

void TableView::layoutCells() {
  Rect visible = bounds();
  // An ordered set, so new cells are requested in the set's path order.
  std::set<IndexPath> needed;
  for (size_t s = 0; s < sections_.size(); ++s) {
    auto& tops = sections_[s].rowTops;
    // Sections with no rows, or lying wholly above or below the bounds, need no cells.
    if (tops.size() < 2 || tops.back() <= visible.minY() || tops.front() >= visible.maxY()) continue;
    auto first = std::upper_bound(tops.begin(), tops.end(), visible.minY());
    // upper_bound finds the row holding the top of the bounds. With tops {30, 74, 118} and minY 80
    // it gives row 1. The max with 0 covers a minY above the section's first row.
    int row = std::max(0, int(first - tops.begin()) - 1);
    for (; row + 1 < int(tops.size()) && tops[size_t(row)] < visible.maxY(); ++row) {
      // Zero-height rows never get a cell.
      if (tops[size_t(row) + 1] > tops[size_t(row)]) needed.insert({int(s), row});
    }
  }
  // A copy again, because recycle erases from visible_.
  for (auto& [path, cell] : std::map(visible_)) {
    if (!needed.count(path)) recycle(path);
  }
  double width = bounds().width();
  for (auto& path : needed) {
    auto it = visible_.find(path);
    // Rows already on screen keep their cell; only newly needed rows go to the data source through
    // makeCell.
    std::shared_ptr<TableViewCell> cell = it != visible_.end() ? it->second : makeCell(path);
    Rect r = rectForRowAtIndexPath(path);
    cell->setFrame({0, r.y(), width, r.height()});
    // The last row of a grouped section draws no separator.
    bool last = path.row + 1 == numberOfRowsInSection(path.section);
    cell->setSeparator(showsSeparators_ && !(last && style_ == TableViewStyle::Grouped), separatorColor_,
                       separatorInset_);
    if (it == visible_.end()) {
      visible_[path] = cell;
      // Rows go under the headers and the app's own subviews.
      insertSubview(cell, 0);
      // willDisplayCell fires only when a cell joins the view, not on every layout.
      if (auto d = delegate_.lock()) d->tableView_willDisplayCell(*this, *cell, path);
    }
  }
  // A drag in progress replaces the frames just set for its own section.
  if (reorder_) layoutReorder();
}

void TableView::layoutReorder() {
  const Reorder& r = *reorder_;
  // Only the dragged row's section is moved; the rows of other sections keep the frames
  // layoutCells set.
  auto& tops = sections_[size_t(r.from.section)].rowTops;
  for (auto& [path, cell] : visible_) {
    if (path.section != r.from.section) continue;
    if (path == r.from) {
      // The dragged row follows the finger, inside its section.
      double y = std::clamp(r.fingerY - r.grabY, tops.front(), tops.back() - cell->height());
      cell->setFrame({0, y, cell->width(), cell->height()});
      bringSubviewToFront(cell.get());
      continue;
    }
    // The rows between the old and the new place close up behind it.
    int shown = path.row;
    if (r.from.row < path.row && path.row <= r.to.row) --shown;
    // Example: dragging row 1 down to row 3 shows rows 2 and 3 one place up. Dragging row 3 up to
    // row 1 shows rows 1 and 2 one place down.
    if (r.to.row <= path.row && path.row < r.from.row) ++shown;
    Rect place = rectForRowAtIndexPath({path.section, shown});
    // Only the y comes from the target slot; each cell keeps its own height.
    cell->setFrame({0, place.y(), cell->width(), cell->height()});
  }
}

// A grip counts only while editing, on an on-screen cell that shows its reorder control, and only
// within the rightmost kReorderControlWidth points of that cell.
std::optional<IndexPath> TableView::reorderGripAt(Point point) const {
  if (!editing_) return std::nullopt;
  auto path = indexPathForRowAtPoint(point);
  if (!path) return std::nullopt;
  auto it = visible_.find(*path);
  if (it == visible_.end() || !it->second->showsReorderControl()) return std::nullopt;
  if (point.x < it->second->frame().maxX() - TableViewCell::kReorderControlWidth) return std::nullopt;
  return path;
}

bool TableView::gestureRecognizer_shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
  const Point at = touch.locationInView(this);
  // A finger on the index picks titles; it does not scroll.
  if (sectionIndex_ && sectionIndex_->frame().contains(at)) return false;
  // Touches on a grip are kept from the pan recognizer, so touchesMoved drags the row instead of
  // scrolling.
  return !reorderGripAt(at);
}

// MARK: section index

void TableView::updateSectionIndex() {
  auto ds = dataSource_.lock();
  std::vector<std::string> titles = ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
  // No titles removes the strip entirely; it is made again the next time titles appear.
  if (titles.empty()) {
    if (sectionIndex_) sectionIndex_->removeFromSuperview();
    sectionIndex_.reset();
    return;
  }
  if (!sectionIndex_) {
    // Touches reach the strip only while it sits in this table, so `this`
    // is alive whenever it picks.
    sectionIndex_ = std::make_shared<TableSectionIndex>([this](size_t index) { scrollToSectionIndexTitle(index); });
    addSubview(sectionIndex_);
  }
  sectionIndex_->setTitles(std::move(titles));
}

void TableView::scrollToSectionIndexTitle(size_t index) {
  auto ds = dataSource_.lock();
  // The title must still exist, and the data source must map it to a loaded section. In every
  // other case the offset stays unchanged.
  if (!ds || !sectionIndex_ || index >= sectionIndex_->titles().size()) return;
  ensureLoaded();
  auto section = ds->tableView_sectionForSectionIndexTitle(*this, sectionIndex_->titles()[index], int(index));
  if (!section || *section < 0 || *section >= int(sections_.size())) return;
  Point offset = contentOffset();
  // Subtracting the top inset places the section's top just below the inset. The clamp stops
  // sections near the end from scrolling past the content.
  offset.y = std::clamp(sections_[size_t(*section)].top - contentInset().top, minimumContentOffset().y,
                        maximumContentOffset().y);
  setContentOffset(offset, false);
  // At once: the finger may slide on before the next layout.
  placeSectionIndex();
}

void TableView::placeSectionIndex() {
  if (!sectionIndex_) return;
  // Stays in view at the right edge while the rows scroll.
  const Rect visible = bounds();
  const double top = visible.minY() + contentInset().top;
  // Covers the bounds between the top and bottom insets, and never goes below zero.
  const double height = std::max(0.0, visible.height() - contentInset().top - contentInset().bottom);
  sectionIndex_->setFrame({visible.width() - TableSectionIndex::kWidth, top, TableSectionIndex::kWidth, height});
  bringSubviewToFront(sectionIndex_.get());
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& path) {
  auto ds = dataSource_.lock();
  // Reset before asking the data source. If it dequeues, lastDequeued_ then matches the returned
  // cell, and that cell is not counted as created.
  lastDequeued_ = nullptr;
  std::shared_ptr<TableViewCell> cell = ds ? ds->tableView_cellForRowAtIndexPath(*this, path) : nullptr;
  if (!cell) {
    QLOG_ERROR("table view: no cell for row {} of section {}; showing an empty row", path.row, path.section);
    // The empty reuse identifier keeps this placeholder out of the pool when it is recycled.
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
  }
  if (cell.get() != lastDequeued_) ++cellsCreated_;
  lastDequeued_ = nullptr;
  // A cell still attached to another view is detached before the table adds it.
  if (cell->superview() && cell->superview() != this) cell->removeFromSuperview();
  auto d = delegate_.lock();
  // With no delegate, every row gets the Delete editing style.
  cell->editingStyle_ = d ? d->tableView_editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
  cell->setShowsReorderControl(ds && ds->tableView_canMoveRowAtIndexPath(*this, path));
  cell->setEditing(editing_);
  cell->setHighlighted(false);
  // Selection is held in selected_ rather than in cells, so a reused cell takes this row's state.
  cell->setSelected(selected_.count(path) > 0);
  return cell;
}

void TableView::recycle(const IndexPath& path) {
  auto it = visible_.find(path);
  if (it == visible_.end()) return;
  auto cell = it->second;
  visible_.erase(it);
  // A recycled row can no longer be the touched row, so a later touchesEnded does not act on it.
  if (touchedRow_ == path) touchedRow_.reset();
  cell->removeFromSuperview();
  cell->setHighlighted(false);
  cell->setSelected(false);
  // Cells with an empty reuse identifier are dropped instead of pooled.
  if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::didMoveToWindow() {
  ScrollView::didMoveToWindow();
  // The table filters its own pan recognizer's touches through
  // gestureRecognizer_shouldReceiveTouch.
  panGestureRecognizer().setDelegate(std::static_pointer_cast<TableView>(shared()));
  setNeedsLayout();
}

// MARK: selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // Returns the first path in the set's order, which matters when several rows are selected.
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
  if (!allowsMultipleSelection_) {
    // Iterates a copy because deselecting erases from selected_.
    for (auto& old : std::set(selected_)) deselectRowAtIndexPath(old, animated);
  }
  if (!path) return;
  // A path beyond the loaded counts is refused with a warning. Any deselection above still stands.
  if (path->section >= numberOfSections() || path->row >= numberOfRowsInSection(path->section)) {
    QLOG_WARN("table view: cannot select row {} of section {}", path->row, path->section);
    return;
  }
  selected_.insert(*path);
  if (auto it = visible_.find(*path); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
  selected_.erase(path);
  if (auto it = visible_.find(path); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::touchesBegan(const Touch& touch) {
  Point p = touch.locationInView(this);
  reorder_.reset();
  if (auto grip = reorderGripAt(p)) {
    touchedRow_.reset();
    // grabY records where on the row the finger landed, so the dragged row keeps that offset and
    // does not jump.
    reorder_ = Reorder{*grip, *grip, p.y - rectForRowAtIndexPath(*grip).y(), p.y};
    return;
  }
  touchedRow_ = indexPathForRowAtPoint(p);
  touchOnDeleteControl_ = false;
  if (!touchedRow_) return;
  auto it = visible_.find(*touchedRow_);
  if (it == visible_.end()) return;
  auto& cell = it->second;
  // While editing, a touch in the left editing strip of a deletable row is kept as a delete tap
  // and is not highlighted.
  if (editing_ && cell->editingStyle() == TableViewCellEditingStyle::Delete &&
      p.x < TableViewCell::kEditingControlWidth) {
    touchOnDeleteControl_ = true;
    return;
  }
  // Other touches while editing, or with selection turned off, are dropped.
  if (editing_ || !allowsSelection_) {
    touchedRow_.reset();
    return;
  }
  cell->setHighlighted(true);
}

void TableView::touchesMoved(const Touch& touch) {
  if (!reorder_) return;
  reorder_->fingerY = touch.locationInView(this).y;
  // The row goes where the middle of the dragged row now is.
  auto& tops = sections_[size_t(reorder_->from.section)].rowTops;
  // Example: a 44-point row grabbed 10 points below its top, with the finger now at 200, has its
  // middle at 200 - 10 + 22 = 212.
  double middle = reorder_->fingerY - reorder_->grabY + rectForRowAtIndexPath(reorder_->from).height() / 2;
  auto above = std::upper_bound(tops.begin(), tops.end() - 1, middle);
  // Searching only up to the closing edge and clamping to tops.size() - 2 keeps the target a real
  // row, even when the middle lies above or below the section.
  int row = std::clamp(int(above - tops.begin()) - 1, 0, int(tops.size()) - 2);
  reorder_->to = {reorder_->from.section, row};
  layoutReorder();
}

void TableView::unhighlight() {
  if (!touchedRow_) return;
  if (auto it = visible_.find(*touchedRow_); it != visible_.end()) it->second->setHighlighted(false);
}

void TableView::touchesEnded(const Touch& touch) {
  // Holds the table alive while the data source and delegate calls below run.
  auto keep = shared();
  if (auto r = std::exchange(reorder_, std::nullopt)) {
    // The data source moves its entry; the rows are then read again in
    // their new order.
    if (r->to != r->from) {
      if (auto ds = dataSource_.lock()) ds->tableView_moveRowAtIndexPath(*this, r->from, r->to);
    }
    // Reloads even when the row did not move, so the frames changed by the drag are rebuilt.
    reloadData();
    return;
  }
  std::optional<IndexPath> row = touchedRow_;
  unhighlight();
  touchedRow_.reset();
  // A tap counts only if the finger lifts on the same row where it began.
  if (!row || indexPathForRowAtPoint(touch.locationInView(this)) != row) return;
  if (touchOnDeleteControl_) {
    touchOnDeleteControl_ = false;
    if (auto ds = dataSource_.lock()) ds->tableView_commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *row);
    return;
  }
  auto it = visible_.find(*row);
  // A lift within the accessory width at the right edge of a row with a detail button reports an
  // accessory tap instead of a selection.
  if (it != visible_.end() && touch.locationInView(it->second.get()).x >= it->second->bounds().width() -
                                                                            it->second->accessoryWidth() &&
      (it->second->accessoryType() == TableViewCellAccessoryType::DetailButton ||
       it->second->accessoryType() == TableViewCellAccessoryType::DetailDisclosureButton)) {
    if (auto d = delegate_.lock()) d->tableView_accessoryButtonTappedForRowWithIndexPath(*this, *row);
    return;
  }
  selectFromTouch(*row);
}

void TableView::touchesCancelled(const Touch&) {
  if (reorder_) {
    reorder_.reset();
    setNeedsLayout();
  }
  unhighlight();
  touchedRow_.reset();
  touchOnDeleteControl_ = false;
}

void TableView::selectFromTouch(const IndexPath& path) {
  auto d = delegate_.lock();
  // The delegate may redirect or cancel the selection; with no delegate, the touched row is used.
  std::optional<IndexPath> target = d ? d->tableView_willSelectRowAtIndexPath(*this, path) : path;
  if (!target) return;
  // With multiple selection, tapping a selected row toggles it off.
  if (allowsMultipleSelection_ && selected_.count(*target)) {
    deselectRowAtIndexPath(*target, false);
    if (d) d->tableView_didDeselectRowAtIndexPath(*this, *target);
    return;
  }
  if (!allowsMultipleSelection_) {
    for (auto& old : std::set(selected_)) {
      if (old == *target) continue;
      deselectRowAtIndexPath(old, false);
      if (d) d->tableView_didDeselectRowAtIndexPath(*this, old);
    }
  }
  selected_.insert(*target);
  if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true);
  if (d) d->tableView_didSelectRowAtIndexPath(*this, *target);
}

// MARK: updates and editing

void TableView::beginUpdates() {
  // Only the outermost call takes the snapshot of row counts; nested calls just raise the depth.
  if (updateDepth_++ > 0) return;
  ensureLoaded();
  rowsBeforeUpdate_.clear();
  for (int s = 0; s < int(sections_.size()); ++s) rowsBeforeUpdate_.push_back(numberOfRowsInSection(s));
  updateDelta_.clear();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  bool standalone = updateDepth_ == 0;
  if (standalone) beginUpdates();
  // Only per-section counts are tracked; the row of each path does not matter.
  for (auto& p : paths) ++updateDelta_[p.section];
  if (standalone) endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  bool standalone = updateDepth_ == 0;
  if (standalone) beginUpdates();
  for (auto& p : paths) {
    --updateDelta_[p.section];
    // Deleted paths lose their selection at once.
    selected_.erase(p);
  }
  if (standalone) endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
  // Recycling makes the next layout ask the data source for fresh cells for these rows.
  for (auto& p : paths) recycle(p);
  setNeedsLayout();
}

void TableView::endUpdates() {
  if (updateDepth_ == 0) {
    QLOG_WARN("table view: endUpdates without beginUpdates");
    return;
  }
  if (--updateDepth_ > 0) return;
  auto ds = dataSource_.lock();
  int sections = ds ? ds->numberOfSectionsInTableView(*this) : 0;
  bool consistent = sections == int(rowsBeforeUpdate_.size());
  // Each section's count is compared with the snapshot plus inserts minus deletes, so 5 rows with
  // 2 inserts and 1 delete expect 6. A changed section count skips the row check.
  for (int s = 0; consistent && s < sections; ++s) {
    int now = ds->tableView_numberOfRowsInSection(*this, s);
    int expected = rowsBeforeUpdate_[size_t(s)] + updateDelta_[s];
    if (now != expected) {
      QLOG_ERROR("table view: section {} has {} rows after the update, expected {}; reloading", s, now, expected);
      consistent = false;
    }
  }
  // Row identities moved: rebuild the visible rows from the data source.
  selected_.clear();
  // The counts check only logs; whatever it found, the selection is cleared and every row is
  // rebuilt.
  reloadData();
}

void TableView::setEditing(bool editing, bool animated) {
  // Cells made later pick up editing_ in makeCell.
  editing_ = editing;
  for (auto& [path, cell] : visible_) cell->setEditing(editing, animated);
  setNeedsLayout();
}

}  // namespace quorlane::ui

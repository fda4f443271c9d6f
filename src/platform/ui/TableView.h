#pragma once
// A scrolling list of sections and rows. Only the rows in view have cells;
// a cell that scrolls out goes to a reuse queue by its identifier, and the
// data source takes it back with dequeueReusableCellWithIdentifier.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace quorlane::ui {

class TableSectionIndex;
class TableViewCell;

class TableView : public ScrollView, public GestureRecognizerDelegate {
 public:
  explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;
  const char* className() const override { return "TableView"; }

  static constexpr double kDefaultRowHeight = 44;
  static constexpr double kPlainHeaderHeight = 22;
  static constexpr double kGroupedHeaderHeight = 38;
  static constexpr double kGroupedFooterHeight = 18;

  TableViewStyle style() const { return style_; }
  std::weak_ptr<TableViewDataSource> dataSource() const { return dataSource_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::weak_ptr<TableViewDelegate> tableDelegate() const { return delegate_; }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset);
  bool showsSeparators() const { return showsSeparators_; }
  void setShowsSeparators(bool shows);
  const std::shared_ptr<View>& tableHeaderView() const { return headerView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return footerView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

  // Data.
  void reloadData();
  int numberOfSections() const;
  int numberOfRowsInSection(int section) const;
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // Cells built so far, in total (tests and benchmarks watch reuse with it).
  size_t cellsCreated() const { return cellsCreated_; }

  // Geometry (content coordinates).
  Rect rectForRowAtIndexPath(const IndexPath& path) const;
  Rect rectForSection(int section) const;
  Rect rectForHeaderInSection(int section) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);
  std::shared_ptr<View> headerViewForSection(int section) const;
  // The strip of section titles, while the data source gives titles.
  std::shared_ptr<TableSectionIndex> sectionIndex() const { return sectionIndex_; }

  // Selection; these calls do not reach the delegate.
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(const IndexPath& path, bool animated);

  // Row updates between begin and end; the new row counts must agree with
  // the old ones plus inserts minus deletes, or the table reloads instead.
  void beginUpdates();
  void endUpdates();
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);

  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated);

  void layoutSubviews() override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  // A finger on a reorder grip drags the row; it does not scroll.
  bool gestureRecognizer_shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;

 protected:
  void didMoveToWindow() override;

 private:
  struct SectionInfo {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;  // row i spans [rowTops[i], rowTops[i + 1])
    std::optional<std::string> headerTitle;
    std::shared_ptr<View> header;
    std::shared_ptr<View> footer;
  };
  void ensureLoaded() const;
  void computeGeometry();
  void layoutCells();
  void recycle(const IndexPath& path);
  std::shared_ptr<TableViewCell> makeCell(const IndexPath& path);
  std::shared_ptr<View> defaultHeader(const std::string& title) const;
  void selectFromTouch(const IndexPath& path);
  // The row whose reorder grip is under `point` (table coordinates).
  std::optional<IndexPath> reorderGripAt(Point point) const;
  // Where the rows of the dragged row's section stand while it is dragged.
  void layoutReorder();
  void unhighlight();
  void updateSectionIndex();
  // Brings the section of the index's title `index` to the top.
  void scrollToSectionIndexTitle(size_t index);
  void placeSectionIndex();

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  Color separatorColor_ = Color::rgb255(200, 199, 204);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  bool showsSeparators_ = true;
  std::shared_ptr<View> headerView_;
  std::shared_ptr<View> footerView_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool editing_ = false;

  mutable bool needsReload_ = true;
  std::vector<SectionInfo> sections_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touchedRow_;
  bool touchOnDeleteControl_ = false;
  // A row being dragged by its grip: where it was, where it would go, and
  // where the finger holds it.
  struct Reorder {
    IndexPath from;
    IndexPath to;
    double grabY = 0;
    double fingerY = 0;
  };
  std::optional<Reorder> reorder_;
  std::shared_ptr<TableSectionIndex> sectionIndex_;
  size_t cellsCreated_ = 0;
  int updateDepth_ = 0;
  std::vector<int> rowsBeforeUpdate_;
  std::map<int, int> updateDelta_;  // rows inserted minus deleted per section
  const TableViewCell* lastDequeued_ = nullptr;
};

}  // namespace quorlane::ui

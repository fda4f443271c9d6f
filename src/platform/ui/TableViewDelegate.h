#pragma once
// What a table view asks and tells its delegate. Every call is optional; an
// empty answer means the delegate leaves the choice to the table.

#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class TableView;
class TableViewCell;
class View;

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> tableView_heightForRowAtIndexPath(TableView&, const IndexPath&) { return {}; }
  virtual std::optional<double> tableView_heightForHeaderInSection(TableView&, int) { return {}; }
  virtual std::optional<double> tableView_heightForFooterInSection(TableView&, int) { return {}; }
  virtual std::shared_ptr<View> tableView_viewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual std::shared_ptr<View> tableView_viewForFooterInSection(TableView&, int) { return nullptr; }
  virtual void tableView_willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  // The row to select instead, or none to refuse the selection.
  virtual std::optional<IndexPath> tableView_willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    return path;
  }
  virtual void tableView_didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableView_didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void tableView_accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
  virtual TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
  }
};

}  // namespace quorlane::ui

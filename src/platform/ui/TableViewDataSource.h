#pragma once
// Where a table view gets its sections, rows and cells.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class TableView;
class TableViewCell;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int tableView_numberOfRowsInSection(TableView& table, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& path) = 0;
  virtual std::optional<std::string> tableView_titleForHeaderInSection(TableView&, int /*section*/) { return {}; }
  virtual std::optional<std::string> tableView_titleForFooterInSection(TableView&, int /*section*/) { return {}; }
  virtual bool tableView_canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual void tableView_commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
  // Rows that may be dragged to another place while editing; the table then
  // tells where the user put one, within its section.
  virtual bool tableView_canMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
  virtual void tableView_moveRowAtIndexPath(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
  // Titles of a strip at the table's right edge that jumps to sections; the
  // table asks which section a picked title stands for (none: stay).
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
  virtual std::optional<int> tableView_sectionForSectionIndexTitle(TableView&, const std::string& /*title*/,
                                                                   int /*index*/) {
    return std::nullopt;
  }
};

}  // namespace quorlane::ui

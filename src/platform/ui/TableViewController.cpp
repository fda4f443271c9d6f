/*
 * Makes a table the controller's view and wires the controller in as the table's data source and
 * delegate. loadView builds a screen-sized table that resizes with its superview. tableView()
 * calls view() first, so asking for the table also loads it.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Device.h"

namespace quorlane::ui {

const std::shared_ptr<TableView>& TableViewController::tableView() {
  view();
  return table_;
}

void TableViewController::loadView() {
  table_ = std::make_shared<TableView>(Device::current().screenBounds(), style_);
  table_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  setView(table_);
  // shared_from_this needs the controller to be held by a shared_ptr already; the table keeps only
  // weak references to it.
  auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

void TableViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Before the view loads there is no table, so nothing is deselected.
  if (!clearsSelection_ || !table_) return;
  for (auto& path : table_->indexPathsForSelectedRows()) table_->deselectRowAtIndexPath(path, animated);
}

}  // namespace quorlane::ui

#pragma once
// Base of the list screens: a table filling the page, with the screen as its
// data source and delegate and separators running the full width. Its own
// answers are no rows and no cells; every list screen replaces them.

#include <memory>

#include "platform/ui/TableView.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

class CustomTableViewController : public CustomViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  explicit CustomTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain) : tableViewStyle_(style) {}
  ~CustomTableViewController() override;

  // Read once, when the table is made.
  ui::TableViewStyle tableViewStyle() const { return tableViewStyle_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  void setTableView(std::shared_ptr<ui::TableView> table) { tableView_ = std::move(table); }

  void viewDidLoad() override;
  // Lays the plain table out below a band of `height` points that holds the
  // screen's own controls (a log-in bar), on the page's background, without
  // bounce or separators after the last row.
  void placeTableBelowBand(double height);

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;

 private:
  ui::TableViewStyle tableViewStyle_;
  std::shared_ptr<ui::TableView> tableView_;
};

}  // namespace quorlane

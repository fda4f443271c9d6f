#pragma once
// A screen whose view is a table, serving as the table's data source and
// delegate. Subclasses answer the rows.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace quorlane::ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}

  // Loads the view.
  const std::shared_ptr<TableView>& tableView();
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

  void loadView() override;
  void viewWillAppear(bool animated) override;

  int tableView_numberOfRowsInSection(TableView&, int) override { return 0; }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView&, const IndexPath&) override {
    return nullptr;
  }

 private:
  TableViewStyle style_;
  std::shared_ptr<TableView> table_;
  bool clearsSelection_ = true;
};

}  // namespace quorlane::ui

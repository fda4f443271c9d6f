#pragma once
// The browsing history, newest first: a tap opens an entry in the browser;
// Clear removes the whole history.

#include <memory>

#include "screens/controllers/CustomTableViewController.h"
#include "sources/web/WebBookmarksDelegate.h"

namespace quorlane {

class AlphaButton;

class WebHistoryController : public CustomTableViewController {
 public:
  std::weak_ptr<WebBookmarksDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<WebBookmarksDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  void btnClear_Touched();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::weak_ptr<WebBookmarksDelegate> delegate_;
  std::shared_ptr<ui::View> toolbar_;
};

}  // namespace quorlane

#pragma once
// The browser's bookmarks dialog: a two-row menu leading to the favourites
// and to the browsing history. Both lists report to this dialog's delegate.

#include <memory>

#include "screens/controllers/CustomTableViewController.h"
#include "sources/web/WebBookmarksDelegate.h"

namespace quorlane {

class WebBookmarksController : public CustomTableViewController {
 public:
  std::weak_ptr<WebBookmarksDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<WebBookmarksDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::weak_ptr<WebBookmarksDelegate> delegate_;
};

}  // namespace quorlane

#pragma once
// The favourites in the user's order: a tap opens one in the browser; in
// editing mode favourites are deleted or moved, and every change is stored
// at once.

#include <memory>

#include "screens/controllers/CustomTableViewController.h"
#include "sources/web/WebBookmarksDelegate.h"

namespace quorlane {

class AlphaButton;

class WebFavoritesController : public CustomTableViewController {
 public:
  std::weak_ptr<WebBookmarksDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<WebBookmarksDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<AlphaButton>& btnEdit() const { return btnEdit_; }

  void viewDidLoad() override;
  void btnEdit_Touched();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                    const ui::IndexPath& path) override;
  bool tableView_canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  void tableView_moveRowAtIndexPath(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& to) override;

 private:
  std::weak_ptr<WebBookmarksDelegate> delegate_;
  std::shared_ptr<ui::View> toolbar_;
  std::shared_ptr<AlphaButton> btnEdit_;
};

}  // namespace quorlane

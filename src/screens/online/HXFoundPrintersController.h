#pragma once
// The printers an online-service search returned; the one the user picks
// goes to the delegate unchanged.

#include <memory>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Label;
}  // namespace ui
class HXFoundPrintersDelegate;
class HXPrinter;

class HXFoundPrintersController : public CustomTableViewController {
 public:
  ~HXFoundPrintersController() override;

  const std::vector<std::shared_ptr<HXPrinter>>& printers() const { return printers_; }
  void setPrinters(std::vector<std::shared_ptr<HXPrinter>> printers) { printers_ = std::move(printers); }
  std::shared_ptr<HXFoundPrintersDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<HXFoundPrintersDelegate> delegate) { delegate_ = std::move(delegate); }
  // Shown only when the search found nothing.
  const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }

  void viewDidLoad() override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::vector<std::shared_ptr<HXPrinter>> printers_;
  std::weak_ptr<HXFoundPrintersDelegate> delegate_;
  std::shared_ptr<ui::Label> emptyLabel_;
};

}  // namespace quorlane

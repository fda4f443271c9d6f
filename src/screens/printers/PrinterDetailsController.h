#pragma once
// Seven read-only facts about one network printer: name, description,
// address, the protocols its device is known under, how it was found, its
// driver and the driver chosen in its profile.

#include <memory>
#include <string>

#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

class HXPrinter;

class PrinterDetailsController : public CustomTableViewController {
 public:
  const std::shared_ptr<HXPrinter>& printer() const { return printer_; }
  void setPrinter(std::shared_ptr<HXPrinter> printer) { printer_ = std::move(printer); }

  // The text of each row's value.
  std::string valueForRow(int row) const;

  void viewDidLoad() override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;

 private:
  std::string protocols() const;

  std::shared_ptr<HXPrinter> printer_;
};

}  // namespace quorlane

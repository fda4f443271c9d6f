#pragma once
// The printers menu of the button-grid main menu: the set-up hub's
// destinations as a plain table. On a tablet it is the menu column beside the
// recent printers, whose row it highlights.

#include <memory>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"
#include "screens/printers/SetupPrinterController.h"

namespace quorlane {

class HXPrintersController : public CustomTableViewController {
 public:
  HXPrintersController();

  // Tablet: the menu beside a new recent printers screen as the detail of `host`'s split container.
  static std::shared_ptr<HXPrintersController> openRecentPrinters(CustomViewController& host);

  void viewDidLoad() override;
  void selectRecentPrinters();

  int numberOfSectionsInTableView(ui::TableView& table) override;
  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<std::string> tableView_titleForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::vector<SetupPrinterController::Section> sections_;
};

}  // namespace quorlane

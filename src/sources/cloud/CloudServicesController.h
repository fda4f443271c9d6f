#pragma once
// The cloud menu: one row per storage service, each opening its browser.

#include <optional>
#include <string>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

class CloudServicesController : public CustomTableViewController {
 public:
  void viewDidLoad() override;

  const std::vector<std::string>& items() const { return items_; }
  const std::vector<std::string>& itemIcons() const { return itemIcons_; }

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  void selectGoogleDrive();
  void selectDropbox();
  void selectOneDrive();
  void iCloudSelect();
  void BoxSelect();

 private:
  std::vector<std::string> items_;
  std::vector<std::string> itemIcons_;
};

}  // namespace quorlane

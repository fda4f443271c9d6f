#pragma once
// Lets the user override the driver that discovery chose for the selected
// Wi-Fi printer: every driver of the driver libraries, sorted, headed by
// three fixed entries, with a search bar that filters the list. The pick is
// written through the printer list; the delegate then closes the chooser.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/controllers/CustomTableViewController.h"
#include "screens/controls/CustomSearchBar.h"

namespace quorlane {

class CustomSearchDisplayController;

class DriverControllerDelegate {
 public:
  virtual ~DriverControllerDelegate() = default;
  virtual void driverController_ChangedDriver() = 0;
};

class DriverController : public CustomTableViewController, public CustomSearchBarDelegate {
 public:
  static constexpr const char* kAutoDetect = "Auto-Detect";
  static constexpr const char* kGenericPcl5e = "Generic Driver (PCL 5e)";
  static constexpr const char* kGenericPcl5c = "Generic Color Driver (PCL 5c)";

  ~DriverController() override;

  void setDelegate(std::weak_ptr<DriverControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<CustomSearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<CustomSearchDisplayController>& searchController() const { return searchController_; }
  // Every driver string of the libraries, sorted by code units.
  const std::vector<std::string>& items() const { return items_; }
  const std::vector<std::string>& displayItems() const { return displayItems_; }

  void viewDidLoad() override;
  // A query shows the drivers containing it, ignoring case; no query shows
  // them all under the fixed entries.
  void filterDisplayItems(const std::string& text);

  void searchBar_textDidChange(CustomSearchBar& bar, const std::string& text) override;
  void scrollViewDidScroll(ui::ScrollView& view) override;
  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return int(displayItems_.size()); }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  static bool isFixedEntry(const std::string& item);
  // The driver string a row stands for; none restores the discovered driver.
  static std::optional<std::string> driverForItem(const std::string& item);

  std::shared_ptr<CustomSearchBar> searchBar_;
  std::shared_ptr<CustomSearchDisplayController> searchController_;
  std::vector<std::string> items_;
  std::vector<std::string> foldedItems_;  // items_ in lower case, for filtering
  std::vector<std::string> displayItems_;
  std::weak_ptr<DriverControllerDelegate> delegate_;
};

}  // namespace quorlane

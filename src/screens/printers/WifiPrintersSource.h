#pragma once
// The network printers as one table section: one row per device (the
// desktop-client printers, then the raw data-stream records, then the first
// record of every device still missing), a check mark on the selected one,
// and optionally an add-by-address row and a details button per printer.
// Main thread only, like the printer list it reads.

#include <memory>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace quorlane {

class BaseCell;
namespace ui { class PopoverController; }
class CustomNavigationController;
class HXPrinter;

class WifiPrintersSourceDelegate {
 public:
  virtual ~WifiPrintersSourceDelegate() = default;
  // Whether wifiPrintersSource_ChangedPrinter is answered.
  virtual bool respondsToChangedPrinter() const { return false; }
  virtual void wifiPrintersSource_ChangedPrinter() {}
};

class WifiPrintersSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  WifiPrintersSource();

  std::vector<std::shared_ptr<HXPrinter>>& printers() { return printers_; }
  // Appends the network printers of the printer list; empty `printers` first.
  void rebuildPrinters();

  void setDelegate(std::weak_ptr<WifiPrintersSourceDelegate> delegate) { delegate_ = std::move(delegate); }
  bool ipOptions() const { return ipOptions_; }
  void setIpOptions(bool on) { ipOptions_ = on; }
  // Not owned: the navigation container holds the screen that holds this.
  void setCustomNavigationController(const std::shared_ptr<CustomNavigationController>& navigation) {
    customNavigationController_ = navigation;
  }
  const std::shared_ptr<BaseCell>& cellAdditionalIPs() const { return cellAdditionalIPs_; }

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableView_accessoryButtonTappedForRowWithIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void selectPrinterAtRow(ui::TableView& table, int row);

  std::vector<std::shared_ptr<HXPrinter>> printers_;
  std::weak_ptr<WifiPrintersSourceDelegate> delegate_;
  std::weak_ptr<CustomNavigationController> customNavigationController_;
  bool ipOptions_ = false;
  std::shared_ptr<BaseCell> cellAdditionalIPs_;
  // The details popover on a tablet, kept while it shows.
  std::shared_ptr<ui::PopoverController> popoverController_;
};

}  // namespace quorlane

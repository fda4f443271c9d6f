#pragma once
// The Bluetooth printers (accessory thermal and receipt printers) that
// discovery knows; a tap selects one. With none, an explanation and a link to
// the list of supported printers on the product's web site.

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Geometry.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Label;
}

class BluetoothPrintersController : public CustomTableViewController {
 public:
  BluetoothPrintersController();

  const std::shared_ptr<ui::Label>& noPrinterLabel() const { return noPrinterLabel_; }
  const std::shared_ptr<ui::Label>& siteLabel() const { return siteLabel_; }
  const std::shared_ptr<ui::Label>& siteLink() const { return siteLink_; }

  // Whether a printer of this title speaks through an accessory session:
  // "able" as a word of its own, in any case.
  static bool namesAccessory(const std::string& title);
  static gfx::Size getTextSize(const std::string& text, double width, double height);

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void btScanFinished();
  void openSupportedPrinters();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<ui::Label> noPrinterLabel_;
  std::shared_ptr<ui::Label> siteLabel_;
  std::shared_ptr<ui::Label> siteLink_;
  NotificationCenter::Observer scanObserver_;
};

}  // namespace quorlane

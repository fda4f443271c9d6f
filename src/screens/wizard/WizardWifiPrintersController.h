#pragma once
// The wizard page that lists the printers found on the network; picking one
// selects it and moves on to the test print, Next admits that none is there.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "screens/printers/WifiPrintersSource.h"
#include "screens/wizard/WizardPageController.h"

namespace quorlane {

namespace ui {
class TableView;
}

class WizardWifiPrintersController : public WizardPageController, public WifiPrintersSourceDelegate {
 public:
  ~WizardWifiPrintersController() override;

  const std::shared_ptr<WifiPrintersSource>& source() const { return source_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }

  void viewDidLoad() override;
  void btnNext_Touched() override;
  std::shared_ptr<ui::View> viewForHeader();
  // Any thread: the list is rebuilt on the main thread.
  void wifiScanner_UpdatedPrinters();

  bool respondsToChangedPrinter() const override { return true; }
  void wifiPrintersSource_ChangedPrinter() override;

 private:
  void showPrinters();

  std::shared_ptr<WifiPrintersSource> source_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> emptyLabel_;
  NotificationCenter::Observer updatedObserver_;
};

}  // namespace quorlane

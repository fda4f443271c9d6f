#pragma once
// The printers used before (those with a print profile): marks the selected
// one, selects another on a tap and, in editing mode, removes printers from
// the list. The rows are read from the printer list on every table call.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Label;
}
class TopbarGraphicButton;

class RecentPrintersController : public CustomTableViewController {
 public:
  ~RecentPrintersController() override;

  const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }
  const std::shared_ptr<TopbarGraphicButton>& editButton() const { return editButton_; }
  bool updatingPrinterList() const { return updatingPrinterList_; }

  void viewDidLoad() override;
  void editButton_Touched();
  void selectedPrinter_Changed();
  // Any thread: the reload happens on the main thread.
  void wifiScanner_UpdatedPrinters();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                    const ui::IndexPath& path) override;

 private:
  void setEditEnabled(bool enabled);

  std::shared_ptr<ui::Label> emptyLabel_;
  std::shared_ptr<TopbarGraphicButton> editButton_;
  // Set while a removal is applied, so that the selection change it posts
  // does not reload the table in the middle of the row deletion.
  bool updatingPrinterList_ = false;
  NotificationCenter::Observer selectionObserver_;
  NotificationCenter::Observer updatedObserver_;
};

}  // namespace quorlane

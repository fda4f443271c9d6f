#pragma once
// The wizard's last Windows-share page: the printer shares of the chosen
// computer as rows. A tapped share is turned into a printer (asking for its
// model while no driver knows it); once it is the selected printer, the
// wizard moves on to its test page. Only Back leads away otherwise.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/wizard/WizardWinPageController.h"

namespace quorlane {

namespace ui {
class TableView;
}

class WizardWinPrintersController : public WizardWinPageController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  ~WizardWinPrintersController() override;

  const std::shared_ptr<ui::TableView>& printersTableView() const { return printersTableView_; }
  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }

  void btnNext_Touched() override;
  void findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer);
  void selectedPrinter_Changed();

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  void smbDiscover_selectedPrinter(SMBDiscover& discover, const std::shared_ptr<HXPrinter>& printer) override;

 protected:
  std::string titleKey() const override;
  std::string textKey() const override;
  std::shared_ptr<WizardWinPageController> nextPageFor(const SMBItem& item) const override;
  double addBelowText(double textBottom) override;
  void addButtons() override;
  void showItems() override;

 private:
  std::shared_ptr<ui::TableView> printersTableView_;
  std::shared_ptr<ui::View> lineView_;
  std::optional<ui::IndexPath> checkedRow_;
  // A row was tapped and its printer is not selected yet.
  bool pickPending_ = false;
  NotificationCenter::Observer selectedObserver_;
};

}  // namespace quorlane

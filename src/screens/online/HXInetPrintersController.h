#pragma once
// The way into the online printing service. Logged out it offers to log in,
// to create an account or to recover a password; logged in it lists the
// account's favourite printers for selection, removes favourites in edit
// mode, finds and adds new ones, opens the account and logs out. It follows
// the session through "USERPROFILE_STATUSCHANGED".

#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/online/HXFoundPrintersDelegate.h"

namespace quorlane {

class BaseCell;
class HXPrinter;
class TopbarGraphicButton;

class HXInetPrintersController : public CustomTableViewController,
                                 public HXFoundPrintersDelegate,
                                 public ui::AlertViewDelegate {
 public:
  ~HXInetPrintersController() override;

  const std::vector<std::shared_ptr<HXPrinter>>& printers() const { return printers_; }
  const std::shared_ptr<TopbarGraphicButton>& editButton() const { return editButton_; }
  const std::shared_ptr<BaseCell>& cellDomain() const { return cellDomain_; }
  const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void rebuildPrinters();
  void editButton_Touched();
  void login();
  void newUser();
  void recoverPassword();
  void userDetails();
  void findInetPrinters();
  void serverButton_Touched();
  void logout();
  // Takes the printer by value: the row it comes from goes first.
  void dislikePrinter(std::shared_ptr<HXPrinter> printer);
  void userProfile_StatusChanged();

  void foundPrintersController_PrinterSelected(const std::shared_ptr<HXPrinter>& printer) override;
  void alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  ui::TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(ui::TableView& table,
                                                                        const ui::IndexPath& path) override;
  void tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                    const ui::IndexPath& path) override;

 private:
  std::shared_ptr<HXInetPrintersController> self();
  static bool loggedIn();
  void push(const std::shared_ptr<ui::ViewController>& controller);
  void selectPrinterAt(ui::TableView& table, int row);
  // The three action rows after the printers.
  std::vector<ui::IndexPath> actionRows() const;
  // Edit is live while there is a favourite to edit, Done while editing.
  void refreshEditButton();

  std::vector<std::shared_ptr<HXPrinter>> printers_;
  std::shared_ptr<BaseCell> cellFind_;
  std::shared_ptr<BaseCell> cellUserDetails_;
  std::shared_ptr<BaseCell> cellLogin_;
  std::shared_ptr<BaseCell> cellLogout_;
  std::shared_ptr<BaseCell> cellNewUser_;
  std::shared_ptr<BaseCell> cellRecoverPassword_;
  std::shared_ptr<BaseCell> cellDomain_;
  std::shared_ptr<TopbarGraphicButton> editButton_;
  std::shared_ptr<ui::AlertView> alertView_;
  NotificationCenter::Observer statusObserver_;
};

}  // namespace quorlane

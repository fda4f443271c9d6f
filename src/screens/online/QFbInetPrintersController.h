#pragma once
// The business variant of the online printers list: a button at the top
// that logs in with an access code (or, logged in, names the person and
// logs out), and the account's printers below it, one of which the user
// selects. It refreshes after its own login and logout only.

#include <memory>
#include <vector>

#include "platform/ui/AlertView.h"
#include "screens/controllers/CustomTableViewController.h"
#include "screens/online/QFbLoginController.h"

namespace quorlane {

class AlphaButton;
class HXPrinter;

class QFbInetPrintersController : public CustomTableViewController,
                                  public QFbLoginControllerDelegate,
                                  public ui::AlertViewDelegate {
 public:
  static constexpr const char* kProductName = "Quillfern";

  ~QFbInetPrintersController() override;

  const std::shared_ptr<AlphaButton>& btnLogin() const { return btnLogin_; }
  const std::vector<std::shared_ptr<HXPrinter>>& inetPrinters() const { return inetPrinters_; }
  const std::shared_ptr<ui::AlertView>& alertView() const { return alertView_; }

  void viewDidLoad() override;

  void rebuildPrinters();
  void btnLogin_Touched();
  void logout();
  void loginController_Done() override;
  void alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::shared_ptr<AlphaButton> btnLogin_;
  std::shared_ptr<ui::AlertView> alertView_;
  // The login screen this list presented, while it lives: its answer closes
  // that screen only.
  std::weak_ptr<ui::ViewController> login_;
  std::vector<std::shared_ptr<HXPrinter>> inetPrinters_;
};

}  // namespace quorlane

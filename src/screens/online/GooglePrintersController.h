#pragma once
// The cloud print service's printers of the signed-in account. The user
// signs in (on the sign-in page in the program's web view), sees the
// account's printers and picks one, which becomes a selected printer record
// with the printer's paper sizes once its details arrive, also when the
// user has left the screen by then. A sign-out ends the account's search
// and the details still on their way: nothing of a signed-out account is
// shown or selected afterwards. A kept sign-in whose renewal fails leaves
// the screen signed out, and the user is told why.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/signin/GoogleSession.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class ActivityIndicatorView;
}  // namespace ui
class AlphaButton;
class GoogleCloudPrinterProvider;
class HXGooglePrinter;
class HXPrinter;
class RoundRectButton;

class GooglePrintersController : public CustomTableViewController, public kits::GoogleSignInDelegate {
 public:
  static constexpr const char* kScope = "https://www.googleapis.com/auth/cloudprint";

  // The screen's own client; tests give one that reaches their service.
  explicit GooglePrintersController(std::shared_ptr<GoogleCloudPrinterProvider> provider = nullptr);
  ~GooglePrintersController() override;

  // The printer record of a picked cloud printer, with its paper sizes.
  static std::shared_ptr<HXPrinter> printerRecord(const HXGooglePrinter& printer);

  const std::vector<std::shared_ptr<HXGooglePrinter>>& printers() const { return printers_; }
  const std::shared_ptr<RoundRectButton>& signInButton() const { return signInButton_; }
  const std::shared_ptr<AlphaButton>& btnLogin() const { return btnLogin_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void btnLogin_Touched();
  void signInButton_Touched();
  void refreshButton();
  void updatePrinters();
  static void showError(const std::string& message);

  void signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                               const std::optional<std::string>& error) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  std::weak_ptr<GooglePrintersController> weakSelf();
  // The account signed out, here or on another screen.
  void accountSignedOut();
  // The check mark on the row of the picked printer, on every row shown.
  void showPick(ui::TableView& table);
  void markPick(ui::TableViewCell& cell, const HXGooglePrinter& printer) const;
  void pickFailed(const std::string& printerId);
  // Lists the picked printer and selects it while `pick` is the latest pick
  // and `chosen`, the selection when it was made, is still the selection.
  static void keepPick(const HXGooglePrinter& printer, uint64_t pick, const std::shared_ptr<HXPrinter>& chosen);

  std::vector<std::shared_ptr<HXGooglePrinter>> printers_;
  // The printer id of the last pick made on this screen.
  std::optional<std::string> pickedPrinterId_;
  // Whether this opening has searched: the launch's sign-in and the
  // screen's own may both answer.
  bool searched_ = false;
  kits::GoogleSession session_;
  NotificationCenter::Observer signedOut_;
  std::shared_ptr<GoogleCloudPrinterProvider> googleProvider_;
  std::shared_ptr<RoundRectButton> signInButton_;
  std::shared_ptr<AlphaButton> btnLogin_;
  std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};

}  // namespace quorlane

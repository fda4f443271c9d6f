#include "screens/online/QFbInetPrintersController.h"

#include "connectivity/online/HXPerson.h"
#include "connectivity/online/HXUserProfile.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/TableView.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/AlphaButton.h"
#include "screens/online/AccountBar.h"

namespace quorlane {

namespace {
std::string withProduct(const std::string& key) {
  std::string text = localized(key);
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, QFbInetPrintersController::kProductName);
  return text;
}

std::shared_ptr<HXPerson> person() {
  auto& profile = globals().userProfile;
  return profile ? profile->person() : nullptr;
}
}  // namespace

QFbInetPrintersController::~QFbInetPrintersController() {
  if (alertView_) alertView_->setDelegate({});
}

void QFbInetPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.business-printers"));
  std::weak_ptr<QFbInetPrintersController> weak = std::static_pointer_cast<QFbInetPrintersController>(shared());
  btnLogin_ = AccountBar::addToView(*view(), *tableView(), [weak] {
    if (auto screen = weak.lock()) screen->btnLogin_Touched();
  });
  rebuildPrinters();
}

void QFbInetPrintersController::rebuildPrinters() {
  inetPrinters_.clear();
  auto who = person();
  if (!who) {
    btnLogin_->setTitle(withProduct("service-auth.login-to"));
    return;
  }
  std::string name = who->name().value_or("");
  btnLogin_->setTitle(name.empty() ? std::string(kProductName) + " User" : name);
  if (auto& list = globals().printerList) {
    for (const auto& printer : list->printers()) {
      if (printer->type() == HXPrinter::kTypeInet) inetPrinters_.push_back(printer);
    }
  }
}

void QFbInetPrintersController::btnLogin_Touched() {
  auto self = std::static_pointer_cast<QFbInetPrintersController>(shared());
  if (person()) {
    alertView_ = std::make_shared<ui::AlertView>(withProduct("service-auth.confirm-logout"), std::nullopt,
                                                 std::weak_ptr<ui::AlertViewDelegate>(self),
                                                 localized("button.cancel"),
                                                 std::vector<std::string>{localized("button.ok")});
    alertView_->show();
    return;
  }
  auto login = std::make_shared<QFbLoginController>();
  login->setDelegate(std::weak_ptr<QFbLoginControllerDelegate>(self));
  login_ = login;
  if (auto presenter = ModalPresenter::shared()) {
    presenter->presentModalController(std::make_shared<CustomNavigationController>(login));
  }
}

void QFbInetPrintersController::logout() {
  if (auto& profile = globals().userProfile) profile->logout();
  rebuildPrinters();
  tableView()->reloadData();
}

void QFbInetPrintersController::loginController_Done() {
  // A login the user closed before its answer came leaves the screen opened since as it is.
  auto presenter = ModalPresenter::shared();
  if (auto login = login_.lock(); presenter && login) presenter->dismissModalShowing(*login);
  rebuildPrinters();
  tableView()->reloadData();
}

void QFbInetPrintersController::alertView_didDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) {
  if (&alert != alertView_.get()) return;
  if (buttonIndex >= 0 && buttonIndex < alert.numberOfButtons() && buttonIndex != alert.cancelButtonIndex()) logout();
  alertView_->setDelegate({});
  alertView_.reset();
}

int QFbInetPrintersController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return int(inetPrinters_.size());
}

std::shared_ptr<ui::TableViewCell> QFbInetPrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "qfInetPrinterCell";
  auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  if (path.row >= 0 && path.row < int(inetPrinters_.size())) cell->setPrinter(inetPrinters_[size_t(path.row)]);
  return cell;
}

void QFbInetPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= int(inetPrinters_.size())) return;
  for (int i = 0; i < int(inetPrinters_.size()); ++i) {
    if (auto cell = table.cellForRowAtIndexPath({0, i})) {
      cell->setAccessoryType(i == path.row ? ui::TableViewCellAccessoryType::Checkmark
                                           : ui::TableViewCellAccessoryType::None);
    }
  }
  if (auto& list = globals().printerList) {
    list->setSelectedPrinter(inetPrinters_[size_t(path.row)]);
    list->reportSelectedPrinter();
  }
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane

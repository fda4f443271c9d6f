#include "screens/online/HXInetPrintersController.h"

#include "connectivity/online/HXUserProfile.h"
#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/cells/BaseCell.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/online/FavouriteChange.h"
#include "screens/online/HXLoginController.h"
#include "screens/online/HXNewUserController.h"
#include "screens/online/HXPasswordRecoveryViewController.h"
#include "screens/online/HXPrinterSearchController.h"
#include "screens/online/HXServerController.h"
#include "screens/online/HXUserDetailsController.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/Palette.h"
#include "screens/views/TopBar.h"

namespace quorlane {

namespace {
constexpr int kActionRows = 3;
constexpr double kDimmedAlpha = 0.6;

std::shared_ptr<BaseCell> actionCell(const std::string& key, bool disclosure) {
  auto cell = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, "");
  cell->textLabel()->setText(localized(key));
  if (disclosure) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

void setMarked(ui::TableViewCell& cell, bool marked) {
  cell.setAccessoryType(marked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
}
}  // namespace

HXInetPrintersController::~HXInetPrintersController() {
  if (alertView_) alertView_->setDelegate({});
}

std::shared_ptr<HXInetPrintersController> HXInetPrintersController::self() {
  return std::static_pointer_cast<HXInetPrintersController>(shared());
}

bool HXInetPrintersController::loggedIn() {
  auto& profile = globals().userProfile;
  return profile && profile->person();
}

void HXInetPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.remote.title"));
  auto& table = tableView();
  table->setBackgroundColor(Palette::background());
  table->setTableFooterView(ui::make<ui::View>());

  auto bar = TopBar::topBarWithSuperview(*view());
  std::weak_ptr<HXInetPrintersController> weak = self();
  editButton_ = bar->replacePrintButton(localized("button.edit"), [weak] {
    if (auto screen = weak.lock()) screen->editButton_Touched();
  });
  table->setFrame({0, bar->bottom(), view()->width(), view()->height() - bar->height()});

  cellFind_ = actionCell("printers.remote.find-more", true);
  cellUserDetails_ = actionCell("printers.remote.user.title", true);
  cellLogin_ = actionCell("printers.remote.login", true);
  cellLogout_ = actionCell("printers.remote.logout", false);
  cellNewUser_ = actionCell("printers.remote.new-account.title", true);
  cellRecoverPassword_ = actionCell("printers.remote.recover-password", true);
  cellDomain_ = std::make_shared<BaseCell>(ui::TableViewCellStyle::Subtitle, "");
  cellDomain_->detailTextLabel()->setTextColor(ui::Color::rgb255(0, 120, 255));

  rebuildPrinters();
  statusObserver_ = NotificationCenter::defaultCenter().addObserver(
      HXUserProfile::kStatusChangedNotification, nullptr, [weak](const Notification&) {
        if (auto screen = weak.lock()) screen->userProfile_StatusChanged();
      });
}

void HXInetPrintersController::viewWillAppear(bool animated) {
  CustomTableViewController::viewWillAppear(animated);
  cellDomain_->textLabel()->setText(OnlineForm::printingDomainTitle(true));
  cellDomain_->detailTextLabel()->setText(OnlineForm::printingDomain());
}

void HXInetPrintersController::rebuildPrinters() {
  printers_.clear();
  if (!loggedIn()) {
    editButton_->setHidden(true);
    return;
  }
  if (auto& list = globals().printerList) {
    for (const auto& printer : list->printers()) {
      if (printer->type() == HXPrinter::kTypeInet) printers_.push_back(printer);
    }
  }
  editButton_->setHidden(false);
  refreshEditButton();
}

void HXInetPrintersController::refreshEditButton() {
  // Done stays live while the list is being edited; Edit only while there
  // is a favourite to edit.
  bool live = tableView()->isEditing() || !printers_.empty();
  editButton_->setUserInteractionEnabled(live);
  editButton_->setAlpha(live ? 1.0 : kDimmedAlpha);
}

void HXInetPrintersController::userProfile_StatusChanged() {
  rebuildPrinters();
  tableView()->reloadData();
}

std::vector<ui::IndexPath> HXInetPrintersController::actionRows() const {
  int n = int(printers_.size());
  return {{0, n}, {0, n + 1}, {0, n + 2}};
}

void HXInetPrintersController::editButton_Touched() {
  auto& table = tableView();
  if (!table->isEditing() && printers_.empty()) return;
  if (table->isEditing()) {
    editButton_->setTitle(localized("button.edit"), ui::controlstate::Normal);
    table->setEditing(false, true);
    table->beginUpdates();
    table->insertRowsAtIndexPaths(actionRows(), ui::TableViewRowAnimation::Right);
  } else {
    editButton_->setTitle(localized("button.done"), ui::controlstate::Normal);
    table->setEditing(true, true);
    table->beginUpdates();
    table->deleteRowsAtIndexPaths(actionRows(), ui::TableViewRowAnimation::Right);
  }
  table->endUpdates();
  refreshEditButton();
}

void HXInetPrintersController::push(const std::shared_ptr<ui::ViewController>& controller) {
  if (auto navigation = customNavigationController()) navigation->pushViewController(controller, true);
}

void HXInetPrintersController::login() { push(std::make_shared<HXLoginController>()); }

void HXInetPrintersController::newUser() { push(std::make_shared<HXNewUserController>()); }

void HXInetPrintersController::recoverPassword() {
  QLOG_INFO("Switch to password recovery.");
  push(std::make_shared<HXPasswordRecoveryViewController>());
}

void HXInetPrintersController::userDetails() { push(std::make_shared<HXUserDetailsController>()); }

void HXInetPrintersController::findInetPrinters() {
  auto search = std::make_shared<HXPrinterSearchController>();
  search->setDelegate(std::weak_ptr<HXFoundPrintersDelegate>(self()));
  push(search);
}

void HXInetPrintersController::serverButton_Touched() { HXServerController::pushFrom(*this); }

void HXInetPrintersController::logout() {
  alertView_ = std::make_shared<ui::AlertView>(localized("printers.remote.confirm-logout"), std::nullopt,
                                               std::weak_ptr<ui::AlertViewDelegate>(self()), localized("button.cancel"),
                                               std::vector<std::string>{localized("button.ok")});
  alertView_->show();
}

void HXInetPrintersController::alertView_clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  if (&alert != alertView_.get()) return;
  if (buttonIndex == 1) {
    if (auto& profile = globals().userProfile) profile->logout();
    tableView()->reloadData();
  }
  alertView_->setDelegate({});
  alertView_.reset();
}

void HXInetPrintersController::dislikePrinter(std::shared_ptr<HXPrinter> printer) {
  auto found = std::find(printers_.begin(), printers_.end(), printer);
  if (found == printers_.end()) return;
  int row = int(found - printers_.begin());
  printers_.erase(found);
  if (auto& list = globals().printerList) list->removePrinter(printer);
  auto& table = tableView();
  table->beginUpdates();
  table->deleteRowsAtIndexPaths({{0, row}}, ui::TableViewRowAnimation::Fade);
  table->endUpdates();
  // The favourite is gone here whatever the service answers.
  FavouriteChange::send(*printer, false, {});
}

void HXInetPrintersController::foundPrintersController_PrinterSelected(const std::shared_ptr<HXPrinter>& printer) {
  if (auto navigation = customNavigationController()) {
    if (DeviceTraits::isTablet()) {
      navigation->popToRootViewControllerAnimated(true);
    } else {
      navigation->popToViewController(shared(), true);
    }
  }
  if (!printer) return;
  std::weak_ptr<HXInetPrintersController> weak = self();
  FavouriteChange::send(*printer, true, [weak] {
    if (auto screen = weak.lock()) screen->userProfile_StatusChanged();
  });
}

int HXInetPrintersController::tableView_numberOfRowsInSection(ui::TableView& table, int) {
  if (!loggedIn()) return kActionRows;
  return int(printers_.size()) + (table.isEditing() ? 0 : kActionRows);
}

std::shared_ptr<ui::TableViewCell> HXInetPrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  int row = path.row;
  if (!loggedIn()) {
    switch (row) {
      case 0: return cellLogin_;
      case 1: return cellNewUser_;
      case 2: return cellRecoverPassword_;
      default: return nullptr;
    }
  }
  int n = int(printers_.size());
  if (row >= 0 && row < n) {
    static const std::string kIdentifier = "hxInetPrintersCell";
    auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
    if (!cell) cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
    const auto& printer = printers_[size_t(row)];
    cell->setPrinter(printer);
    setMarked(*cell, !table.isEditing() && printer == globals().currentPrinter);
    return cell;
  }
  if (row == n) return cellFind_;
  if (row == n + 1) return cellUserDetails_;
  if (row == n + 2) return cellLogout_;
  return nullptr;
}

void HXInetPrintersController::selectPrinterAt(ui::TableView& table, int row) {
  if (auto& list = globals().printerList) {
    list->setSelectedPrinter(printers_[size_t(row)]);
    list->reportSelectedPrinter();
  }
  for (int i = 0; i < int(printers_.size()); ++i) {
    if (auto cell = table.cellForRowAtIndexPath({0, i})) setMarked(*cell, i == row);
  }
}

void HXInetPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  int row = path.row;
  int n = int(printers_.size());
  if (!loggedIn()) {
    if (row == 0) login();
    if (row == 1) newUser();
    if (row == 2) recoverPassword();
  } else if (row >= 0 && row < n) {
    selectPrinterAt(table, row);
  } else if (row == n) {
    findInetPrinters();
  } else if (row == n + 1) {
    userDetails();
  } else if (row == n + 2) {
    logout();
  }
  table.deselectRowAtIndexPath(path, true);
}

std::optional<double> HXInetPrintersController::tableView_heightForHeaderInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::View> HXInetPrintersController::tableView_viewForHeaderInSection(ui::TableView&, int) {
  return nullptr;
}

ui::TableViewCellEditingStyle HXInetPrintersController::tableView_editingStyleForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  bool printerRow = loggedIn() && path.row >= 0 && path.row < int(printers_.size());
  return table.isEditing() && printerRow ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None;
}

void HXInetPrintersController::tableView_commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                            const ui::IndexPath& path) {
  if (path.row >= 0 && path.row < int(printers_.size())) dislikePrinter(printers_[size_t(path.row)]);
}

}  // namespace quorlane

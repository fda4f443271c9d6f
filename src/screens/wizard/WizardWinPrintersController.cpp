#include "screens/wizard/WizardWinPrintersController.h"

#include "connectivity/discovery/SMBDiscover.h"
#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "printing/model/HXPrinter.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/SMBPrinterDriver.h"
#include "screens/printers/WindowsSMBController.h"
#include "screens/wizard/WizardTestPageController.h"

namespace quorlane {

namespace {
constexpr double kRowHeight = 44;
}  // namespace

WizardWinPrintersController::~WizardWinPrintersController() {
  if (printersTableView_) {
    printersTableView_->setDataSource({});
    printersTableView_->setDelegate({});
  }
}

std::string WizardWinPrintersController::titleKey() const { return "printers.windows-printers"; }

std::string WizardWinPrintersController::textKey() const { return "wizard.windows-printers.text"; }

std::shared_ptr<WizardWinPageController> WizardWinPrintersController::nextPageFor(const SMBItem&) const {
  return nullptr;
}

double WizardWinPrintersController::addBelowText(double textBottom) {
  lineView_ = ui::make<ui::View>(ui::Rect{0, textBottom + 10, view()->width(), 2});
  lineView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  lineView_->setBackgroundColor(ui::Color::grayColor());
  scrollView()->addSubview(lineView_);
  return lineView_->bottom();
}

void WizardWinPrintersController::addButtons() {
  addBackButton(localized("wizard.buttons.back"));
  std::weak_ptr<WizardWinPrintersController> weak = std::static_pointer_cast<WizardWinPrintersController>(shared());
  selectedObserver_ = NotificationCenter::defaultCenter().addObserver(
      "SELECTEDPRINTER_CHANGED", nullptr, [weak](const Notification&) {
        dispatch::main([weak] {
          if (auto page = weak.lock()) page->selectedPrinter_Changed();
        });
      });
}

void WizardWinPrintersController::btnNext_Touched() { popToFirstPage(); }

void WizardWinPrintersController::showItems() {
  double rows = double(items().size());
  printersTableView_ = ui::make<ui::TableView>(ui::Rect{0, errorLabel()->bottom(), view()->width(), kRowHeight * rows});
  printersTableView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  printersTableView_->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
  printersTableView_->setScrollEnabled(false);
  auto self = std::static_pointer_cast<WizardWinPrintersController>(shared());
  printersTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  printersTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  checkedRow_.reset();
  setItemsView(printersTableView_);
}

int WizardWinPrintersController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(items().size()); }

std::shared_ptr<ui::TableViewCell> WizardWinPrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  return WindowsSMBController::cellForItem(table, items()[size_t(path.row)], checkedRow_ == path);
}

void WizardWinPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < 0 || size_t(path.row) >= items().size()) return;
  if (checkedRow_ && *checkedRow_ != path) {
    if (auto previous = table.cellForRowAtIndexPath(*checkedRow_)) {
      previous->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
  }
  checkedRow_ = path;
  if (auto cell = table.cellForRowAtIndexPath(path)) cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
  // The row's item is copied: the answer may come after a new listing.
  SMBItem item = items()[size_t(path.row)];
  pickPending_ = true;
  discover()->userSelectPrinter(item);
  table.deselectRowAtIndexPath(path, true);
}

void WizardWinPrintersController::smbDiscover_selectedPrinter(SMBDiscover&, const std::shared_ptr<HXPrinter>& printer) {
  findDriverForPrinter(printer);
}

void WizardWinPrintersController::findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer) {
  SMBPrinterDriver::findDriverForPrinter(printer, shared());
}

void WizardWinPrintersController::selectedPrinter_Changed() {
  // Pages pushed over this one (the test print and what follows) go on by
  // themselves; a selection made there must not stack another test page.
  auto navigation = customNavigationController();
  if (!navigation || navigation->topViewController() != shared()) return;
  // Only the Windows printer the user picked here leads to its test page:
  // a printer discovery finds, or one chosen elsewhere, does not.
  const auto& printer = globals().currentPrinter;
  if (!pickPending_ || !printer || printer->type() != HXPrinter::kTypeSmb) return;
  pickPending_ = false;
  push(std::make_shared<WizardTestPageController>());
}

}  // namespace quorlane

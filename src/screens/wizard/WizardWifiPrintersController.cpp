#include "screens/wizard/WizardWifiPrintersController.h"

#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "screens/wizard/WizardTestPageController.h"
#include "screens/wizard/WizardWifiNoPrinterController.h"

namespace quorlane {

namespace {
constexpr double kEmptyLabelHeight = 44;
}  // namespace

WizardWifiPrintersController::~WizardWifiPrintersController() {
  if (tableView_) {
    tableView_->setDataSource({});
    tableView_->setDelegate({});
  }
}

void WizardWifiPrintersController::viewDidLoad() {
  WizardPageController::viewDidLoad();
  titleLabel()->setText(localized("wizard.wifi-printers.title"));
  auto self = std::static_pointer_cast<WizardWifiPrintersController>(shared());
  // No add-by-address row and no details: the wizard only picks.
  source_ = std::make_shared<WifiPrintersSource>();
  source_->setDelegate(std::weak_ptr<WifiPrintersSourceDelegate>(self));

  double top = kTitleBarHeight;
  double width = view()->width();
  tableView_ = ui::make<ui::TableView>(ui::Rect{0, top, width, view()->height() - top - buttonBarHeight()});
  tableView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  tableView_->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
  tableView_->setScrollEnabled(true);
  tableView_->setTableHeaderView(viewForHeader());
  tableView_->setDataSource(source_);
  tableView_->setDelegate(source_);
  view()->addSubview(tableView_);

  // Just under the header, where the first printer would be.
  emptyLabel_ = ui::make<ui::Label>(
      ui::Rect{10, top + tableView_->tableHeaderView()->height(), width - 20, kEmptyLabelHeight});
  emptyLabel_->setText(localized("printers.empty"));
  emptyLabel_->setFont(ui::Font::systemFontOfSize(15));
  emptyLabel_->setTextColor(ui::Color::darkGrayColor());
  emptyLabel_->setBackgroundColor(ui::Color::clearColor());
  view()->addSubview(emptyLabel_);
  showPrinters();

  addNextButton(localized("wizard.wifi-no-printer.title"));

  std::weak_ptr<WizardWifiPrintersController> weak = self;
  updatedObserver_ = NotificationCenter::defaultCenter().addObserver(
      "WIFISCANNER_UPDATEDPRINTERS", nullptr, [weak](const Notification&) {
        if (auto page = weak.lock()) page->wifiScanner_UpdatedPrinters();
      });
  if (auto& scanner = globals().wifiScanner) scanner->scan();
}

std::shared_ptr<ui::View> WizardWifiPrintersController::viewForHeader() {
  double width = view()->width();
  auto header = ui::make<ui::View>(ui::Rect{0, 0, width, 100});
  header->setBackgroundColor(ui::Color::whiteColor());
  auto label = ui::make<ui::Label>(ui::Rect{10, 10, width - 20, 0});
  label->setFont(ui::Font::systemFontOfSize(15));
  label->setNumberOfLines(0);
  label->setText(localized("wizard.wifi-printers.text"));
  label->sizeToFit();
  label->setFrame({10, 10, width - 20, label->height() + 4});
  label->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  header->addSubview(label);
  auto line = ui::make<ui::View>(ui::Rect{0, label->height() - 2, label->width(), 2});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleTopMargin);
  line->setBackgroundColor(ui::Color::lightGrayColor());
  label->addSubview(line);
  header->setFrame({0, 0, width, label->bottom()});
  return header;
}

void WizardWifiPrintersController::wifiScanner_UpdatedPrinters() {
  std::weak_ptr<WizardWifiPrintersController> weak = std::static_pointer_cast<WizardWifiPrintersController>(shared());
  dispatch::main([weak] {
    auto page = weak.lock();
    if (!page || !page->source_) return;
    page->source_->printers().clear();
    page->source_->rebuildPrinters();
    page->showPrinters();
    page->tableView_->reloadData();
  });
}

void WizardWifiPrintersController::showPrinters() { emptyLabel_->setHidden(!source_->printers().empty()); }

void WizardWifiPrintersController::wifiPrintersSource_ChangedPrinter() {
  push(std::make_shared<WizardTestPageController>());
}

void WizardWifiPrintersController::btnNext_Touched() { push(std::make_shared<WizardWifiNoPrinterController>()); }

}  // namespace quorlane

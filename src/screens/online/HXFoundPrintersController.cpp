#include "screens/online/HXFoundPrintersController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/model/HXPrinter.h"
#include "screens/cells/PrinterCell.h"
#include "screens/online/HXFoundPrintersDelegate.h"
#include "screens/views/Palette.h"

namespace quorlane {

HXFoundPrintersController::~HXFoundPrintersController() {
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

void HXFoundPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.remote.found.title"));
  tableView()->setBackgroundColor(Palette::background());
  tableView()->setTableFooterView(ui::make<ui::View>());
  if (!printers_.empty()) return;
  emptyLabel_ = ui::make<ui::Label>(ui::Rect{10, 10, view()->width(), 20});
  emptyLabel_->setTextColor(ui::Color::grayColor());
  emptyLabel_->setBackgroundColor(ui::Color::clearColor());
  emptyLabel_->setText(localized("printers.remote.found.empty"));
  view()->addSubview(emptyLabel_);
}

int HXFoundPrintersController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(printers_.size()); }

std::shared_ptr<ui::TableViewCell> HXFoundPrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "hxFoundPrinterCell";
  auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  if (path.row >= 0 && path.row < int(printers_.size())) cell->setPrinter(printers_[size_t(path.row)]);
  return cell;
}

void HXFoundPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // The delegate usually closes this screen.
  auto keep = shared();
  if (path.row >= 0 && path.row < int(printers_.size())) {
    if (auto receiver = delegate_.lock()) receiver->foundPrintersController_PrinterSelected(printers_[size_t(path.row)]);
  }
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane

/*
 * Builds the network printer list and serves it as a table data source and delegate.
 * rebuildPrinters copies the list from the global printer list, once in the constructor and again
 * whenever the owner clears it and asks for it. Rows past the printers show the single
 * add-by-address cell. Tapping a printer makes it the selected printer, updates the check marks
 * and tells the delegate. Tapping the extra row pushes the address screen. The details button
 * opens the printer's details in a popover on a tablet, or by a push elsewhere.
 */
#include "screens/printers/WifiPrintersSource.h"

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "printing/drivers/AirPrint.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/cells/BaseCell.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/printers/AddIPController.h"
#include "screens/printers/PrinterDetailsController.h"

namespace quorlane {

namespace {
constexpr const char* kDataStream = "_pdl-datastream._tcp.";
constexpr const char* kCellIdentifier = "Cell";
constexpr unsigned kAnyArrowDirection = 0xF;
}  // namespace

WifiPrintersSource::WifiPrintersSource() {
  rebuildPrinters();
  // One shared cell, returned for the extra row rather than dequeued.
  cellAdditionalIPs_ = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, "");
  cellAdditionalIPs_->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cellAdditionalIPs_->textLabel()->setText(localized("printers.nearby.add-ip"));
}

void WifiPrintersSource::rebuildPrinters() {
  auto& list = globals().printerList;
  // With no printer list, nothing is added.
  if (!list) return;
  const auto& all = list->printers();
  for (const auto& printer : all)
    if (printer->type() == HXPrinter::kTypeDesktopClient) printers_.push_back(printer);
  for (const auto& printer : all)
    if (printer->type() == HXPrinter::kTypeWiFi && printer->protocol() == kDataStream) printers_.push_back(printer);
  for (const auto& printer : all) {
    // The print service's own record is a Wi-Fi record only in type: it is
    // chosen from the recent printers and the printers menu, never here.
    if (printer->type() != HXPrinter::kTypeWiFi || printer->protocol() == AirPrint::kProtocol) continue;
    bool listed = false;
    // Searches the printers already listed, newest first, and stops at the first one this record
    // groups with. Of several records that group together, only the first one reached is listed.
    for (auto it = printers_.rbegin(); it != printers_.rend() && !listed; ++it) listed = printer->groupsWith(**it);
    if (!listed) printers_.push_back(printer);
  }
}

int WifiPrintersSource::tableView_numberOfRowsInSection(ui::TableView&, int) {
  // Example: 3 printers with IP options on gives 4 rows, and row 3 is the add-by-address cell.
  return int(printers_.size()) + (ipOptions_ ? 1 : 0);
}

std::shared_ptr<ui::TableViewCell> WifiPrintersSource::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& path) {
  // Any row past the printers is the extra row, which exists only with IP options on.
  if (path.row >= int(printers_.size())) return cellAdditionalIPs_;
  auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    // The details button is set only when a cell is first made.
    if (ipOptions_) cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailButton);
  }
  const auto& printer = printers_[size_t(path.row)];
  cell->setPrinter(printer);
  auto& list = globals().printerList;
  auto selected = list ? list->selectedPrinter() : nullptr;
  // Checked when this printer groups with the selected one, not only when it is the same record.
  cell->setChecked(selected && printer->groupsWith(*selected));
  return cell;
}

void WifiPrintersSource::tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                   const ui::IndexPath&) {
  // Zero insets and margins let separators and content start at the table's edge.
  table.setSeparatorInset({});
  table.setLayoutMargins({});
  cell.setLayoutMargins({});
}

void WifiPrintersSource::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < int(printers_.size())) {
    selectPrinterAtRow(table, path.row);
  } else if (auto navigation = customNavigationController_.lock()) {
    navigation->pushViewController(std::make_shared<AddIPController>(), true);
  }
  table.deselectRowAtIndexPath(path, true);
}

void WifiPrintersSource::selectPrinterAtRow(ui::TableView& table, int row) {
  auto& list = globals().printerList;
  if (!list) return;
  // Selection may post "SELECTEDPRINTER_CHANGED", whose observers can rebuild
  // this list; keep the tapped printer alive on its own.
  auto printer = printers_[size_t(row)];
  // Selects and reports the printer, then hands the table and list to PrinterCell::markSelected to
  // redraw the check marks.
  list->setSelectedPrinter(printer);
  list->reportSelectedPrinter();
  PrinterCell::markSelected(table, printers_, *printer);
  auto delegate = delegate_.lock();
  // The delegate is told only when it says it answers.
  if (delegate && delegate->respondsToChangedPrinter()) delegate->wifiPrintersSource_ChangedPrinter();
}

void WifiPrintersSource::tableView_accessoryButtonTappedForRowWithIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& path) {
  // The extra row has no details.
  if (path.row >= int(printers_.size())) return;
  auto details = std::make_shared<PrinterDetailsController>();
  details->setPrinter(printers_[size_t(path.row)]);
  if (DeviceTraits::isTablet()) {
    ui::Rect row = table.rectForRowAtIndexPath(path);
    // Anchors to the row's rightmost 50 points: a row at x 0, 320 wide, gives a rect from 270 to
    // 320. The controller is kept in popoverController_ so the popover outlives this call, and the
    // next tap replaces it.
    popoverController_ = std::make_shared<ui::PopoverController>(details);
    popoverController_->presentPopoverFromRect({row.x() + row.width() - 50, row.y(), 50, row.height()}, &table,
                                               kAnyArrowDirection, true);
  } else if (auto navigation = customNavigationController_.lock()) {
    navigation->pushViewController(details, true);
  }
}

}  // namespace quorlane

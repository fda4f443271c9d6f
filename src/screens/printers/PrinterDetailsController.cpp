#include "screens/printers/PrinterDetailsController.h"

#include <array>
#include <optional>

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane {

namespace {

constexpr int kRows = 7;
constexpr std::array<const char*, kRows> kLabels = {
    "printer-details.name",      "printer-details.description", "printer-details.address",
    "printer-details.protocol",  "printer-details.discovery",   "printer-details.driver",
    "printer-details.selected-driver"};
constexpr std::array<const char*, 6> kProtocols = {"_pdl-datastream._tcp.", "_printer._tcp.", "_ipp._tcp.",
                                                   "BJNP",                  "WSD/WPRT",       "StarPrint"};

std::string discoveryName(int32_t discovery) {
  switch (discovery) {
    case HXPrinter::kDiscoveryBonjour: return "Bonjour";
    case HXPrinter::kDiscoverySnmp: return "SNMP";
    case HXPrinter::kDiscoveryManual: return "IP Address";
    case HXPrinter::kDiscoveryBjnp: return "BJNP";
    case HXPrinter::kDiscoveryWsd: return "WSD/WPRT";
    default: return "-";
  }
}

// A driver string that does not split into its three fields reads as no
// driver rather than as an empty pair.
std::string driverText(const std::optional<std::string>& driver) {
  auto code = HXPrinter::driverCode(driver);
  auto title = HXPrinter::driverTitle(driver);
  if (!code || !title) return "-";
  return *code + " (" + *title + ")";
}

}  // namespace

void PrinterDetailsController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printer-details.title"));
  tableView()->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
  tableView()->setTableFooterView(ui::make<ui::View>());
}

int PrinterDetailsController::tableView_numberOfRowsInSection(ui::TableView&, int) { return kRows; }

std::string PrinterDetailsController::valueForRow(int row) const {
  if (!printer_) return "-";
  switch (row) {
    case 0: return printer_->title().value_or("");
    case 1: return printer_->description().value_or("");
    case 2: return printer_->address().value_or("");
    case 3: return protocols();
    case 4: return discoveryName(printer_->discovery());
    case 5: return driverText(printer_->driver());
    case 6: return driverText(printer_->selectedDriver());
    default: return {};
  }
}

std::string PrinterDetailsController::protocols() const {
  auto& list = globals().printerList;
  std::string joined;
  for (const char* protocol : kProtocols) {
    if (!list) break;
    for (const auto& listed : list->printers()) {
      if (listed->protocol() != protocol || !listed->groupsWith(*printer_)) continue;
      if (!joined.empty()) joined += ", ";
      joined += HXPrinter::protocolName(std::string(protocol), true).value_or(protocol);
      break;
    }
  }
  return joined.empty() ? "-" : joined;
}

std::shared_ptr<ui::TableViewCell> PrinterDetailsController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "printerDetailsCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
    cell->setBackgroundColor(ui::Color::rgb255(241, 243, 247));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(13));
    cell->textLabel()->setTextColor(ui::Color::grayColor());
    cell->detailTextLabel()->setFont(ui::Font::systemFontOfSize(15));
    cell->detailTextLabel()->setTextColor(ui::Color::blackColor());
  }
  cell->textLabel()->setText(localized(kLabels[size_t(path.row)]));
  cell->detailTextLabel()->setText(valueForRow(path.row));
  return cell;
}

}  // namespace quorlane

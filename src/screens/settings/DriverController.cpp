/*
 * Shows every driver string the present driver libraries supply, sorted, under three fixed
 * entries, and lets a search bar narrow the list. viewDidLoad fills items_ once and builds
 * foldedItems_ as its lower-cased twin at the same indices. filterDisplayItems rebuilds
 * displayItems_ from those two, and the table callbacks read only displayItems_. A picked row
 * becomes a driver string, or none; that is written to the printer list's selected printer, and
 * then the delegate is told.
 */
#include "screens/settings/DriverController.h"

#include <algorithm>
#include <cctype>

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/ui/Label.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/cells/BaseCell.h"
#include "screens/controls/CustomSearchDisplayController.h"
#include "screens/views/Palette.h"

namespace quorlane {

namespace {
// Height of the search bar that heads the table.
constexpr double kSearchBarHeight = 44;
}  // namespace

DriverController::~DriverController() {
  // The bar is handed out through searchBar() and may be held elsewhere, so the controller
  // detaches itself from it when it goes.
  if (searchBar_) searchBar_->setDelegate({});
}

void DriverController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("options.driver"));
  auto& table = tableView();
  table->setBackgroundColor(Palette::background());
  table->setTableFooterView(ui::make<ui::View>());

  searchBar_ = CustomSearchBar::initWithFrame({0, 0, view()->width(), kSearchBarHeight});
  searchBar_->setDelegate(std::static_pointer_cast<DriverController>(shared()));
  searchBar_->setShowsCancelButton(true);
  table->setTableHeaderView(searchBar_);
  searchController_ = CustomSearchDisplayController::initWithSearchBar(searchBar_);

  // Each library found adds its drivers to items_. A code with no library is skipped, so the list
  // holds only what the present libraries offer.
  for (int32_t code : {HXPrinter::kLibraryGutenprint, HXPrinter::kLibraryHplip, HXPrinter::kLibraryEpson}) {
    if (auto library = HXDriverLibrary::getLibrary(code)) library->populateDrivers(items_);
  }
  // Sorting comes before folding, so foldedItems_[i] stays the lower-case form of items_[i], which
  // filterDisplayItems relies on.
  std::sort(items_.begin(), items_.end());
  foldedItems_.reserve(items_.size());
  for (const auto& item : items_) foldedItems_.push_back(lowercase(item));
  // An empty query opens the screen with the fixed entries followed by the full list.
  filterDisplayItems("");
}

void DriverController::filterDisplayItems(const std::string& text) {
  displayItems_.clear();
  if (text.empty()) {
    // The fixed entries head the list only when there is no query. A search never matches them, so
    // typing "auto" cannot show Auto-Detect.
    displayItems_ = {kAutoDetect, kGenericPcl5e, kGenericPcl5c};
    displayItems_.insert(displayItems_.end(), items_.begin(), items_.end());
    return;
  }
  // Both sides are lower-cased, so the query "LaserJet" becomes "laserjet" and matches an item
  // whatever the item's case.
  const std::string query = lowercase(text);
  for (size_t i = 0; i < items_.size(); ++i) {
    if (foldedItems_[i].find(query) != std::string::npos) displayItems_.push_back(items_[i]);
  }
}

void DriverController::searchBar_textDidChange(CustomSearchBar&, const std::string& text) {
  filterDisplayItems(text);
  tableView()->reloadData();
}

void DriverController::scrollViewDidScroll(ui::ScrollView&) {
  // Scrolling the list puts the keyboard away.
  if (searchBar_) searchBar_->resignFirstResponder();
}

bool DriverController::isFixedEntry(const std::string& item) {
  return item == kAutoDetect || item == kGenericPcl5e || item == kGenericPcl5c;
}

std::shared_ptr<ui::TableViewCell> DriverController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("driverCell");
  // The bold font is set only on a new cell; a reused cell already has it.
  if (!cell) {
    cell = ui::make<BaseCell>(ui::TableViewCellStyle::Subtitle, "driverCell");
    cell->textLabel()->setFont(ui::Font::boldSystemFontOfSize(15));
  }
  const std::string& item = displayItems_[size_t(path.row)];
  if (isFixedEntry(item)) {
    cell->textLabel()->setText(item);
    // Cleared because a reused cell may still show a previous driver's code.
    cell->detailTextLabel()->setText("");
  } else {
    // A library driver is split into a title line and a code line; a part the string lacks shows
    // empty.
    cell->textLabel()->setText(HXPrinter::driverTitle(item).value_or(""));
    cell->detailTextLabel()->setText(HXPrinter::driverCode(item).value_or(""));
  }
  return cell;
}

std::optional<std::string> DriverController::driverForItem(const std::string& item) {
  if (item == kAutoDetect) return std::nullopt;
  if (item == kGenericPcl5e || item == kGenericPcl5c) {
    // The generic entries stand for the HPLIP PCL drivers. Without an Hplip object they yield
    // none, the same as Auto-Detect.
    auto hplip = globals().hplip;
    if (!hplip) return std::nullopt;
    return item == kGenericPcl5e ? hplip->pcl5e() : hplip->pcl5c();
  }
  return item;
}

void DriverController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Keeps this controller alive through the delegate call, which may close the chooser and drop
  // the other references.
  auto keep = shared();
  if (auto list = globals().printerList) list->setSelectedPrinterDriver(driverForItem(displayItems_[size_t(path.row)]));
  if (auto delegate = delegate_.lock()) delegate->driverController_ChangedDriver();
  // Deselecting comes last, after the driver is written and the delegate has been told.
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane

#include "screens/printers/HXPrintersController.h"

#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "screens/cells/BaseCell.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/online/ServerPrinterRows.h"
#include "screens/printers/RecentPrintersController.h"
#include "screens/views/Palette.h"
#include "screens/views/TableHeaderView.h"

namespace quorlane {

HXPrintersController::HXPrintersController() : sections_(SetupPrinterController::destinations()) {
  // The menu lists the server printers in an order of its own.
  sections_.back() = ServerPrinterRows::menuSection();
}

std::shared_ptr<HXPrintersController> HXPrintersController::openRecentPrinters(CustomViewController& host) {
  auto menu = std::make_shared<HXPrintersController>();
  auto owner = host.hxSplitViewController();
  if (!owner) return menu;
  auto split = std::make_shared<HXCustomSplitViewController>();
  split->setPortraitMenuWidth(220);
  split->setLandscapeMenuWidth(220);
  auto recent = std::make_shared<RecentPrintersController>();
  split->setMenuController(menu);
  split->setDetailController(recent);
  split->setTitle(localized("printers.recent.title"));
  owner->setDetailController(split);
  menu->selectRecentPrinters();
  return menu;
}

void HXPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.title"));
  tableView()->setBackgroundColor(Palette::background());
  tableView()->setTableFooterView(ui::make<ui::View>());
}

void HXPrintersController::selectRecentPrinters() {
  tableView()->selectRowAtIndexPath(ui::IndexPath{0, 0}, false, ui::TableViewScrollPosition::None);
}

int HXPrintersController::numberOfSectionsInTableView(ui::TableView&) { return int(sections_.size()); }

int HXPrintersController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  return int(sections_[size_t(section)].rows.size());
}

std::optional<std::string> HXPrintersController::tableView_titleForHeaderInSection(ui::TableView&, int section) {
  if (section < 0 || section >= int(sections_.size())) return std::nullopt;
  return localized(sections_[size_t(section)].title);
}

std::optional<double> HXPrintersController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

std::shared_ptr<ui::View> HXPrintersController::tableView_viewForHeaderInSection(ui::TableView& table, int section) {
  return TableHeaderView::headerWithWidth(view()->width(),
                                          tableView_titleForHeaderInSection(table, section).value_or(""));
}

std::shared_ptr<ui::TableViewCell> HXPrintersController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
  static const std::string kIdentifier = "printersCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->textLabel()->setText(localized(sections_[size_t(path.section)].rows[size_t(path.row)].text));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

void HXPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const auto& row = sections_[size_t(path.section)].rows[size_t(path.row)];
  if (row.splitMenu) {
    pushSplitControllerWithMenu(row.make());
  } else {
    pushDetailController(row.make());
  }
  // On a tablet the row stays marked: it names what the detail shows.
  if (!DeviceTraits::isTablet()) table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane

#include "screens/printers/RecentPrintersController.h"

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/cells/PrinterCell.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/Palette.h"
#include "screens/views/TopBar.h"

namespace quorlane {

namespace {
HXPrinterList::Printers recentPrinters() {
  auto& list = globals().printerList;
  return list ? list->recent() : HXPrinterList::Printers{};
}

// This list marks the selected printer with the cell's check-mark accessory.
void setMarked(ui::TableViewCell& cell, bool marked) {
  cell.setAccessoryType(marked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
}

std::shared_ptr<HXPrinter> selectedPrinter() {
  auto& list = globals().printerList;
  return list ? list->selectedPrinter() : nullptr;
}
}  // namespace

RecentPrintersController::~RecentPrintersController() {
  if (auto& table = tableView()) {
    table->setDataSource({});
    table->setDelegate({});
  }
}

void RecentPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.recent.title"));
  auto& table = tableView();
  table->setBackgroundColor(Palette::background());
  table->setTableFooterView(ui::make<ui::View>());

  auto bar = TopBar::topBarWithSuperview(*view());
  std::weak_ptr<RecentPrintersController> weak = std::static_pointer_cast<RecentPrintersController>(shared());
  editButton_ = bar->replacePrintButton(localized("button.edit"), [weak] {
    if (auto self = weak.lock()) self->editButton_Touched();
  });
  table->setFrame({0, bar->bottom(), view()->width(), view()->height() - bar->height()});

  emptyLabel_ = ui::make<ui::Label>(ui::Rect{10, 44, view()->width() - 20, 44});
  emptyLabel_->setText(localized("printers.empty"));
  emptyLabel_->setTextColor(ui::Color::darkGrayColor());
  emptyLabel_->setBackgroundColor(ui::Color::clearColor());
  view()->addSubview(emptyLabel_);
  bool any = !recentPrinters().empty();
  emptyLabel_->setHidden(any);
  setEditEnabled(any);

  auto& center = NotificationCenter::defaultCenter();
  selectionObserver_ = center.addObserver("SELECTEDPRINTER_CHANGED", nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->selectedPrinter_Changed();
  });
  updatedObserver_ = center.addObserver("WIFISCANNER_UPDATEDPRINTERS", nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->wifiScanner_UpdatedPrinters();
  });
}

void RecentPrintersController::setEditEnabled(bool enabled) {
  editButton_->setUserInteractionEnabled(enabled);
  editButton_->setAlpha(enabled ? 1.0 : 0.3);
}

void RecentPrintersController::editButton_Touched() {
  auto& table = tableView();
  bool editing = !table->isEditing();
  table->setEditing(editing, true);
  editButton_->setTitle(localized(editing ? "button.done" : "button.edit"), ui::controlstate::Normal);
}

void RecentPrintersController::selectedPrinter_Changed() {
  if (!updatingPrinterList_) tableView()->reloadData();
}

void RecentPrintersController::wifiScanner_UpdatedPrinters() {
  // Online states may have changed; the scanner posts from its own threads.
  std::weak_ptr<RecentPrintersController> weak = std::static_pointer_cast<RecentPrintersController>(shared());
  dispatch::main([weak] {
    if (auto self = weak.lock()) self->tableView()->reloadData();
  });
}

int RecentPrintersController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return int(recentPrinters().size());
}

std::shared_ptr<ui::TableViewCell> RecentPrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "recentCell";
  auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  auto printers = recentPrinters();
  if (path.row >= int(printers.size())) return cell;
  const auto& printer = printers[size_t(path.row)];
  cell->setPrinter(printer);
  setMarked(*cell, printer == selectedPrinter());
  return cell;
}

void RecentPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto printers = recentPrinters();
  auto& list = globals().printerList;
  if (!list || path.row >= int(printers.size())) return;
  if (auto selected = selectedPrinter()) {
    for (size_t i = 0; i < printers.size(); ++i) {
      if (!printers[i]->isEqual(*selected)) continue;
      if (auto cell = table.cellForRowAtIndexPath({0, int(i)})) setMarked(*cell, false);
      break;
    }
  }
  list->setSelectedPrinter(printers[size_t(path.row)]);
  list->reportSelectedPrinter();
  if (auto cell = table.cellForRowAtIndexPath(path)) setMarked(*cell, true);
  table.deselectRowAtIndexPath(path, true);
}

void RecentPrintersController::tableView_commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle,
                                                            const ui::IndexPath& path) {
  auto printers = recentPrinters();
  auto& list = globals().printerList;
  if (!list || path.row >= int(printers.size())) return;
  updatingPrinterList_ = true;
  list->removeRecent(printers[size_t(path.row)]);
  table.beginUpdates();
  table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
  table.endUpdates();
  if (recentPrinters().empty()) {
    if (table.isEditing()) editButton_Touched();
    setEditEnabled(false);
    emptyLabel_->setHidden(false);
  }
  updatingPrinterList_ = false;
}

}  // namespace quorlane

#include "sources/web/WebHistoryController.h"

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/controls/AlphaButton.h"
#include "sources/web/WebEntries.h"
#include "sources/web/WebToolbar.h"

namespace quorlane {

void WebHistoryController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("internet.history.title"));
  auto& table = *tableView();
  ui::Rect frame = table.frame();
  frame.size.height -= WebToolbar::kHeight;
  table.setFrame(frame);
  toolbar_ = WebToolbar::addTo(*view());
  auto clear = WebToolbar::addTextButton(*toolbar_, localized("button.clear"));
  std::weak_ptr<WebHistoryController> weak = std::static_pointer_cast<WebHistoryController>(shared());
  clear->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnClear_Touched();
      },
      ui::controlevent::TouchUpInside);
}

void WebHistoryController::btnClear_Touched() {
  if (auto& settings = globals().settings) settings->setWebHistory(std::nullopt);
  tableView()->reloadData();
}

int WebHistoryController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return int(WebEntries::history().size());
}

std::shared_ptr<ui::TableViewCell> WebHistoryController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
  static const std::string kIdentifier = "webHistoryCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  const auto history = WebEntries::history();
  const ValueArray* entry = WebEntries::entry(history, path.row, WebEntries::kHistorySize);
  cell->textLabel()->setText(entry ? WebEntries::text(*entry, 1) : std::string());
  cell->detailTextLabel()->setText(entry ? WebEntries::text(*entry, 0) : std::string());
  return cell;
}

void WebHistoryController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const auto history = WebEntries::history();
  const ValueArray* entry = WebEntries::entry(history, path.row, WebEntries::kHistorySize);
  auto delegate = delegate_.lock();
  if (entry && delegate) delegate->webBookmarksController_SelectedAddress(WebEntries::text(*entry, 0));
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane

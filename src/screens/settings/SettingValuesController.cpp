/*
 * Shows each item as a row with a check mark on selectedIndex_, and reports a tap to the delegate
 * after recording the tapped row.
 */
#include "screens/settings/SettingValuesController.h"

#include "platform/ui/Label.h"
#include "screens/cells/BaseCellNoBg.h"

namespace quorlane {

std::shared_ptr<ui::TableViewCell> SettingValuesController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                          const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCellWithIdentifier("settingsValueCell");
  if (!cell) cell = ui::make<BaseCellNoBg>(ui::TableViewCellStyle::Default, "settingsValueCell");
  cell->textLabel()->setText(items_[size_t(path.row)]);
  // The check mark follows selectedIndex_ as it was set before the push.
  cell->setAccessoryType(path.row == selectedIndex_ ? ui::TableViewCellAccessoryType::Checkmark
                                                    : ui::TableViewCellAccessoryType::None);
  return cell;
}

void SettingValuesController::tableView_willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                        const ui::IndexPath&) {
  table.setSeparatorInset({});
  table.setLayoutMargins({});
  cell.setLayoutMargins({});
}

void SettingValuesController::tableView_didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Set before the call so the delegate reads the tapped row through selectedIndex(); the table is
  // not reloaded.
  selectedIndex_ = path.row;
  if (auto delegate = delegate_.lock()) delegate->settingValuesController_SelectedItem(*this);
}

}  // namespace quorlane
